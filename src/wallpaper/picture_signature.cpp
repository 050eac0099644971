#include "wallpaper/picture_signature.h"

#include <algorithm>
#include <array>

namespace yx::wallpaper {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Brands of the ISO media file box ("ftyp") that HEIF and AVIF pictures carry.
constexpr std::array<std::string_view, 10> kPictureBrands = {"heic", "heix", "hevc", "hevx", "heim",
                                                              "heis", "mif1", "msf1", "avif", "avis"};

bool starts(std::string_view head, std::string_view signature) { return head.starts_with(signature); }

// The `n` bytes at `at`, or fewer (none) where the head is shorter.
std::string_view bytes_at(std::string_view head, std::size_t at, std::size_t n) {
  return at <= head.size() ? head.substr(at, n) : std::string_view();
}

// "BM" and then, at byte 14, the size of one of the bitmap info headers (little-endian): two letters
// alone would take any text that begins with them.
bool is_bitmap(std::string_view head) {
  if (!head.starts_with("BM") || head.size() < 18) return false;
  const auto* b = reinterpret_cast<const std::uint8_t*>(head.data()) + 14;
  const std::uint32_t info = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return info == 12 || info == 40 || info == 52 || info == 56 || info == 64 || info == 108 || info == 124;
}

// An XML picture: an SVG drawing or a slide show of pictures, after a byte-order mark and blanks.
bool is_picture_document(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  const auto first = head.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || head[first] != '<') return false;
  return head.find("<svg") != std::string_view::npos || head.find("<background") != std::string_view::npos;
}

}  // namespace

bool starts_with_png_signature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

bool looks_like_picture(std::string_view head) {
  using namespace std::string_view_literals;
  const auto* raw = reinterpret_cast<const std::uint8_t*>(head.data());
  if (starts_with_png_signature({raw, head.size()})) return true;
  if (starts(head, "\xFF\xD8\xFF"sv)) return true;                              // JPEG
  if (starts(head, "GIF87a"sv) || starts(head, "GIF89a"sv)) return true;        // GIF
  if (is_bitmap(head)) return true;
  if (starts(head, "II*\0"sv) || starts(head, "MM\0*"sv)) return true;          // TIFF
  if (starts(head, "RIFF"sv) && bytes_at(head, 8, 4) == "WEBP"sv) return true;     // WebP
  if (starts(head, "\xFF\x0A"sv) || starts(head, "\0\0\0\x0CJXL \r\n\x87\n"sv)) return true;  // JPEG XL
  if (bytes_at(head, 4, 4) == "ftyp"sv &&
      std::find(kPictureBrands.begin(), kPictureBrands.end(), bytes_at(head, 8, 4)) != kPictureBrands.end())
    return true;  // HEIF, AVIF
  return is_picture_document(head.substr(0, kPictureHeadBytes));
}

}  // namespace yx::wallpaper
