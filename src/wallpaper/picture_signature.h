// Telling picture files by their first bytes, as the desktop's image loaders do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace yx::wallpaper {

// How many bytes of a file's start looks_like_picture needs at most.
inline constexpr std::size_t kPictureHeadBytes = 4096;

// Whether `bytes` begin with the 8-byte PNG signature 89 50 4E 47 0D 0A 1A 0A.
bool starts_with_png_signature(std::span<const std::uint8_t> bytes);

// Whether a file that begins with `head` is a picture a desktop can show: PNG, JPEG, GIF, BMP,
// WebP, TIFF, HEIF or AVIF, JPEG XL, or an SVG or slide-show XML document (GNOME's timed
// wallpapers), by their signatures. Text, programs and anything else are not.
bool looks_like_picture(std::string_view head);

}  // namespace yx::wallpaper
