#include "wallpaper/path_checks.h"

#include "os/file_ops.h"
#include "wallpaper/file_names.h"

namespace yx::wallpaper {

namespace fs = std::filesystem;

namespace {
constexpr const char* kNetworkRefusal = "network and UNC wallpaper paths are not allowed";
}

Result<fs::path> validate_wallpaper_path(const fs::path& path) {
  // A path names no network share by its text alone on Linux (//server/share is /server/share),
  // so the network test needs the file: it runs on the canonical path's file system.
  auto canonical = os::canonical_path(path);
  if (!canonical) return fail("wallpaper path could not be resolved: " + canonical.error());
  auto facts = os::file_facts(*canonical);
  if (!facts) return fail("wallpaper path metadata could not be read: " + facts.error());
  if (facts->on_network_fs) return fail(kNetworkRefusal);
  if (!os::is_absolute_path(*canonical)) return fail("wallpaper path did not resolve to an absolute path");
  if (!facts->regular) return fail("wallpaper path must resolve to an existing file");
  return std::move(*canonical);
}

Result<fs::path> resolve_overlay_file(const fs::path& app_dir) {
  auto canonical_dir = os::canonical_path(app_dir);
  if (!canonical_dir) return fail("app data directory could not be resolved: " + canonical_dir.error());
  auto dir_facts = os::file_facts(*canonical_dir);
  if (!dir_facts) return fail("app data directory could not be resolved: " + dir_facts.error());

  // Joined to the folder as handed in: a link inside the folder must lead back into it to pass.
  auto canonical_overlay = os::canonical_path(app_dir / kOverlayFileName);
  if (!canonical_overlay) return fail("wallpaper overlay does not exist: " + canonical_overlay.error());
  auto overlay_facts = os::file_facts(*canonical_overlay);
  if (!overlay_facts) return fail("wallpaper overlay metadata could not be read: " + overlay_facts.error());

  if (dir_facts->on_network_fs || overlay_facts->on_network_fs) return fail(kNetworkRefusal);
  if (!overlay_facts->regular) return fail("wallpaper overlay must be an existing file");
  // Both sides are canonical, so a folder reached through a link still matches, while an overlay
  // that is a link to a file elsewhere, or a differently spelt name, does not.
  if (*canonical_dir / kOverlayFileName != *canonical_overlay)
    return fail("wallpaper overlay is not the app-owned generated file");
  return std::move(*canonical_overlay);
}

}  // namespace yx::wallpaper
