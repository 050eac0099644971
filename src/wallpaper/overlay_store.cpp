// Storing the painted overlay image.
#include "os/file_ops.h"
#include "wallpaper/file_names.h"
#include "wallpaper/path_checks.h"
#include "wallpaper/picture_signature.h"
#include "wallpaper/wallpaper.h"

namespace yx::wallpaper {

Status save_wallpaper_png(const platform::AppHandle& app, std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxOverlayBytes) return fail("wallpaper PNG exceeds the 25 MB limit");
  if (!starts_with_png_signature(bytes)) return fail("wallpaper data is not a PNG");

  auto dir = app.app_data_dir();
  if (!dir) return std::move(dir).take_failure();
  if (auto made = os::create_directories(*dir); !made) return made;

  const auto overlay = *dir / kOverlayFileName;
  // The early look gives the clear answers; the rename itself never writes through a link (it
  // replaces the name), so a link that appears after the look changes nothing elsewhere.
  if (auto kind = os::name_kind(overlay); kind && *kind == os::NameKind::symlink)
    return fail("wallpaper overlay path must not be a symbolic link");
  else if (kind && *kind == os::NameKind::other)
    return fail("wallpaper overlay must be an existing file");
  // Written beside it and renamed over it: the desktop shows the old picture or the whole new one,
  // never a cut one, whatever ends the program meanwhile.
  if (Status written = os::write_file_atomically(overlay, std::as_bytes(bytes), os::Existing::replace); !written)
    return written;

  auto checked = resolve_overlay_file(*dir);
  if (!checked) return std::move(checked).take_failure();
  return {};
}

}  // namespace yx::wallpaper
