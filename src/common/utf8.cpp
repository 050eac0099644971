/*
 * Converts code points to UTF-8 bytes and back. The rules on well-formed input sit in the decoder
 * alone; validation steps it through the text and stops at the first bad sequence.
 */
#include "common/utf8.h"

#include <cstddef>
#include <cstdint>

namespace yx {

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC becomes E2 82 AC: the top four bits, then two groups of six.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t decode_utf8_at(std::string_view s, std::size_t& i, bool& bad) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t b0 = byte(i);
  bad = false;
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  char32_t c = 0;
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    // ED A0 would begin the surrogates at U+D800.
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    ++i;
    bad = true;
    return kUtf8Replacement;
  }
  std::size_t k = i + 1;
  for (int n = 1; n < len; ++n, ++k) {
    const std::uint8_t lower = n == 1 ? lo : 0x80, upper = n == 1 ? hi : 0xBF;
    if (k >= s.size() || byte(k) < lower || byte(k) > upper) {
      // The offending byte is not consumed, so E2 82 41 gives one replacement and then 'A'.
      i = k;
      bad = true;
      return kUtf8Replacement;
    }
    c = (c << 6) | (byte(k) & 0x3F);
  }
  i = k;
  return c;
}

bool is_valid_utf8(std::string_view bytes) {
  // No increment here: each decode advances i by at least one byte.
  for (std::size_t i = 0; i < bytes.size();) {
    bool bad = false;
    decode_utf8_at(bytes, i, bad);
    if (bad) return false;
  }
  return true;
}

}  // namespace yx
