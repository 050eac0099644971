// Picture files told by their first bytes: what a legacy wallpaper path must lead to.
#include "wallpaper/picture_signature.h"

#include <gtest/gtest.h>

#include <string>

namespace yx::wallpaper {
namespace {

// Takes int because values such as 0x89 do not fit a signed char in a braced list. It also keeps
// zero bytes, at which a plain string literal would end.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST(PictureSignature, TellsPicturesFromOtherFiles) {
  // "BM" and twelve zeros fill the 14-byte file header; 40, stored low byte first, is the size of
  // the header that follows. The row with "BMW service" shows that the two letters alone are not
  // enough.
  const std::string bmp_head = "BM" + std::string(12, '\0') + bytes({40, 0, 0, 0});
  const struct {
    const char* name;
    std::string head;
    // Containers are told by their inner mark: "WEBP" passes and "WAVE" fails after the same RIFF
    // start, as do "heic" and "mp42" after "ftyp". XML passes by its root element, even behind a
    // byte order mark.
    bool picture;
  } cases[] = {
      {"PNG", bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}), true},
      {"JPEG", bytes({0xFF, 0xD8, 0xFF, 0xE1}) + "Exif", true},
      {"GIF", "GIF89a\x01\x00", true},
      {"BMP", bmp_head, true},
      {"WebP", "RIFF" + bytes({0x24, 0, 0, 0}) + "WEBPVP8 ", true},
      {"TIFF", bytes({'I', 'I', 42, 0, 8, 0, 0, 0}), true},
      {"HEIF", bytes({0, 0, 0, 0x18}) + "ftypheic" + bytes({0, 0, 0, 0}), true},
      {"AVIF", bytes({0, 0, 0, 0x1C}) + "ftypavif", true},
      {"JPEG XL", bytes({0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A}), true},
      {"SVG", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true},
      {"a slide show", "<?xml version=\"1.0\"?>\n<background>\n  <static>", true},
      {"a text file", "root:x:0:0:root:/root:/bin/bash\n", false},
      {"text beginning BM", "BMW service on Tuesday, bring the papers\n", false},
      {"a program", bytes({0x7F, 'E', 'L', 'F', 2, 1, 1, 0}), false},
      {"a video", bytes({0, 0, 0, 0x18}) + "ftypmp42", false},
      {"other XML", "<?xml version=\"1.0\"?>\n<config><key>v</key></config>", false},
      {"RIFF audio", "RIFF" + bytes({0x24, 0, 0, 0}) + "WAVEfmt ", false},
      {"empty", "", false},
      {"a short head", "RI", false},
  };
  for (const auto& c : cases) EXPECT_EQ(looks_like_picture(c.head), c.picture) << c.name;
}

}  // namespace
}  // namespace yx::wallpaper
