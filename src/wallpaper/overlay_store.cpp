// Storing the painted overlay image.
#include <algorithm>
#include <array>

#include "os/wallpaper_files.h"
#include "wallpaper/file_names.h"
#include "wallpaper/path_checks.h"
#include "wallpaper/wallpaper.h"

namespace yx::wallpaper {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

bool starts_with_png_signature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kPngSignature.size() &&
         std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

}  // namespace

Status save_wallpaper_png(const platform::AppHandle& app, std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxOverlayBytes) return fail("wallpaper PNG exceeds the 25 MB limit");
  if (!starts_with_png_signature(bytes)) return fail("wallpaper data is not a PNG");

  auto dir = app.app_data_dir();
  if (!dir) return std::move(dir).take_failure();
  if (auto made = os::create_directories(*dir); !made) return made;

  const auto overlay = *dir / kOverlayFileName;
  // The early look gives the clear answer; the write itself refuses a link that appears later.
  if (auto kind = os::name_kind(overlay); kind && *kind == os::NameKind::symlink)
    return fail("wallpaper overlay path must not be a symbolic link");

  Status written = os::overwrite_regular_file(overlay, bytes);
  if (!written) {
    if (written.code() == os::kLinkAtName) return fail("wallpaper overlay path must not be a symbolic link");
    if (written.code() == os::kNotRegularFile) return fail("wallpaper overlay must be an existing file");
    return written;
  }

  auto checked = resolve_overlay_file(*dir);
  if (!checked) return std::move(checked).take_failure();
  return {};
}

}  // namespace yx::wallpaper
