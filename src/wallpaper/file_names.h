// The two files of the wallpaper overlay in the per-user folder, and the image size limit.
#pragma once

#include <cstddef>
#include <string_view>

namespace yx::wallpaper {

// The painted overlay image, rewritten in place by each save.
inline constexpr std::string_view kOverlayFileName = "wallpaper-overlay.png";

// The user's own wallpaper path, written once by the first apply and removed by a restore.
inline constexpr std::string_view kRecordFileName = "wallpaper-backup.path";

// 25 MiB: a screen-sized PNG stays far below this.
inline constexpr std::size_t kMaxOverlayBytes = 26'214'400;

}  // namespace yx::wallpaper
