/*
 * Runs one table of path spellings through prefix_kind and is_network_path, so each row fixes both
 * the kind of prefix and the network verdict. Drive, verbatim, device and UNC forms stand next to
 * near misses that must count as no prefix.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "os/win32/win_paths.h"

namespace yx::win32 {
namespace {

TEST(PrefixKind, ClassifiesTheFirstComponentByItsText) {
  const struct {
    const wchar_t* path;
    PrefixKind kind;
    // True for both UNC kinds and for device names, which are grouped with the shares although
    // COM1 is local. An incomplete share is not a network path: "\\server\" has a server but no
    // share, so it is none and false.
    bool network;
  } cases[] = {
      {L"C:\\Users\\x\\pic.jpg", PrefixKind::drive, false},
      {L"c:pic.jpg", PrefixKind::drive, false},
      {L"\\\\?\\C:\\Users\\x\\pic.jpg", PrefixKind::verbatim_drive, false},
      {L"\\\\?\\C:", PrefixKind::verbatim_drive, false},
      {L"\\\\?\\Volume{0123}\\pic.jpg", PrefixKind::verbatim, false},
      {L"\\\\?\\C:/x", PrefixKind::verbatim, false},  // verbatim paths know only '\'
      {L"\\\\?\\UNC\\server\\share\\pic.jpg", PrefixKind::verbatim_unc, true},
      {L"\\\\.\\COM1", PrefixKind::device_namespace, true},
      {L"//./COM1", PrefixKind::device_namespace, true},
      {L"\\\\server\\share\\pic.jpg", PrefixKind::unc, true},
      {L"//server/share/pic.jpg", PrefixKind::unc, true},
      {L"\\/server/share", PrefixKind::unc, true},
      {L"//?/UNC/server/share", PrefixKind::unc, true},  // not verbatim with '/': server "?"
      {L"\\\\server", PrefixKind::none, false},          // no share
      {L"\\\\server\\", PrefixKind::none, false},
      {L"\\\\\\share", PrefixKind::none, false},         // empty server
      {L"\\Users\\x", PrefixKind::none, false},
      {L"pictures\\pic.jpg", PrefixKind::none, false},
      {L"1:\\x", PrefixKind::none, false},
      {L"", PrefixKind::none, false},
  };
  // Both functions are checked on each row, so a new kind needs a decision about its network
  // verdict too.
  for (const auto& c : cases) {
    EXPECT_EQ(prefix_kind(c.path), c.kind) << std::filesystem::path(c.path).string();
    EXPECT_EQ(is_network_path(c.path), c.network) << std::filesystem::path(c.path).string();
  }
}

}  // namespace
}  // namespace yx::win32
