// Strict UTF-8 validation, for texts that must be UTF-8 before they are used (a path from a
// record, a model path).
#pragma once

#include <string_view>

namespace yx {

// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates (U+D800..U+DFFF), nothing
// above U+10FFFF and no truncated sequence. The empty text is valid.
bool is_valid_utf8(std::string_view bytes);

}  // namespace yx
