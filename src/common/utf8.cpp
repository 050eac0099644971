#include "common/utf8.h"

#include <cstddef>
#include <cstdint>

namespace yx {

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
  auto continuation = [&](std::size_t k) { return k < n && (at(k) & 0xC0) == 0x80; };
  while (i < n) {
    const std::uint8_t lead = at(i);
    if (lead < 0x80) { ++i; continue; }
    std::size_t length;
    // The allowed range of the second byte rules out overlong forms, surrogates and values
    // above U+10FFFF.
    std::uint8_t second_min = 0x80, second_max = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) second_min = 0xA0;
      if (lead == 0xED) second_max = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) second_min = 0x90;
      if (lead == 0xF4) second_max = 0x8F;
    } else {
      return false;
    }
    if (i + 1 >= n || at(i + 1) < second_min || at(i + 1) > second_max) return false;
    for (std::size_t k = i + 2; k < i + length; ++k)
      if (!continuation(k)) return false;
    i += length;
  }
  return true;
}

}  // namespace yx
