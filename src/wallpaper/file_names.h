// The two files of the wallpaper overlay in the per-user folder, and the image size limit.
#pragma once

#include <cstddef>
#include <string_view>

namespace yx::wallpaper {

// The painted overlay image, replaced whole by each save.
inline constexpr std::string_view kOverlayFileName = "wallpaper-overlay.png";

// The user's own wallpaper (of the light style, or the only one), written once by the first apply
// and removed by a restore. It holds the path exactly as the desktop reported it, or the desktop's
// file:// URI for a path that is not UTF-8 (os::WallpaperSetting).
inline constexpr std::string_view kRecordFileName = "wallpaper-backup.path";

// The user's dark-style wallpaper, where the desktop keeps one apart, in the same form (empty: no
// picture). Written just before the record above and removed just after it, so a record always
// has the dark picture it was made with; a record without one (made by an earlier version) stands
// for both styles. A dark record without the record above is a leftover that the next apply
// replaces.
inline constexpr std::string_view kDarkRecordFileName = "wallpaper-backup-dark.path";

// 25 MiB: a screen-sized PNG stays far below this.
inline constexpr std::size_t kMaxOverlayBytes = 26'214'400;

}  // namespace yx::wallpaper
