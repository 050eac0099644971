// UTF-8 decoding, encoding and strict validation.
#pragma once

#include <string>
#include <string_view>

namespace yx {

// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates (U+D800..U+DFFF), nothing
// above U+10FFFF and no truncated sequence. The empty text is valid.
bool is_valid_utf8(std::string_view bytes);

inline constexpr char32_t kUtf8Replacement = 0xFFFD;

// Decodes the code point at `i` (which must be inside `bytes`). On success answers it and
// advances `i` past it; on an invalid sequence answers U+FFFD, sets `bad`, and advances `i` past
// the maximal invalid subpart (at least one byte), as the Unicode standard recommends.
char32_t decode_utf8_at(std::string_view bytes, std::size_t& i, bool& bad);

// Appends the UTF-8 form of the code point `c` (at most U+10FFFF).
void append_utf8(std::string& out, char32_t c);

}  // namespace yx
