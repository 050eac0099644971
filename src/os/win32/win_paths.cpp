/*
 * Sorts a path into a prefix kind by its leading characters, and derives from that kind whether it
 * names a network place or a device. The verbatim form is tested first because it too begins with
 * two separators and would otherwise be split as server and share. The work is done on views into
 * the caller's text, without copying it.
 */
#include "os/win32/win_paths.h"

namespace yx::win32 {
namespace {

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool is_verbatim_separator(wchar_t c) { return c == L'\\'; }
bool is_ascii_letter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

bool starts_with_drive(std::wstring_view path) {
  return path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == L':';
}

// Splits off the component up to the next separator and answers it; `rest` is what follows that
// separator (empty when there is none).
template <class IsSep>
std::wstring_view next_component(std::wstring_view path, std::wstring_view& rest, IsSep is_sep) {
  std::size_t i = 0;
  while (i < path.size() && !is_sep(path[i])) ++i;
  rest = i < path.size() ? path.substr(i + 1) : std::wstring_view{};
  return path.substr(0, i);
}

}  // namespace

PrefixKind prefix_kind(std::wstring_view path) {
  if (path.starts_with(L"\\\\?\\")) {
    std::wstring_view rest = path.substr(4);
    if (rest.starts_with(L"UNC\\")) return PrefixKind::verbatim_unc;
    // \\?\C: and \\?\C:\x are drives; \\?\C:x is not, and falls through to the plain verbatim
    // kind.
    if (starts_with_drive(rest) && (rest.size() == 2 || is_verbatim_separator(rest[2])))
      return PrefixKind::verbatim_drive;
    return PrefixKind::verbatim;
  }
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    std::wstring_view rest = path.substr(2);
    if (rest.size() >= 2 && rest[0] == L'.' && is_separator(rest[1])) return PrefixKind::device_namespace;
    std::wstring_view after_server;
    std::wstring_view server = next_component(rest, after_server, is_separator);
    std::wstring_view ignored;
    // \\server\share\x splits into "server" and "share"; \\server leaves nothing for the share, so
    // the answer is none.
    std::wstring_view share = next_component(after_server, ignored, is_separator);
    return !server.empty() && !share.empty() ? PrefixKind::unc : PrefixKind::none;
  }
  return starts_with_drive(path) ? PrefixKind::drive : PrefixKind::none;
}

bool is_network_path(std::wstring_view path) {
  const PrefixKind kind = prefix_kind(path);
  return kind == PrefixKind::verbatim_unc || kind == PrefixKind::device_namespace || kind == PrefixKind::unc;
}

}  // namespace yx::win32
