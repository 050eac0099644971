// The program's mark rendered small: the default window and tray icon.
#pragma once

#include <array>
#include <cstddef>

namespace yx::embed {

inline constexpr int kIconSide = 32;
inline constexpr std::size_t kIconBytes = std::size_t{kIconSide} * kIconSide * 4;

// The mark (web/public/yoxel-mark.svg) rasterised at 32 x 32 pixels, RGBA with straight
// (not premultiplied) alpha, rows top to bottom. Edges are anti-aliased by supersampling.
std::array<unsigned char, kIconBytes> rasterize_mark_icon();

}  // namespace yx::embed
