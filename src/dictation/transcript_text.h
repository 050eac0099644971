// Text handling of a transcript: decoding the library's bytes and cleaning the joined text.
#pragma once

#include <string>
#include <string_view>

namespace yx::dictation {

// Decodes bytes as UTF-8, replacing each maximal invalid subsequence with U+FFFD, and answers
// valid UTF-8. Never fails.
std::string utf8_lossy(std::string_view bytes);

// Cleans a joined transcript (valid UTF-8): drops everything inside parentheses and inside square
// brackets (two separate depth counters that never go below zero; the four bracket characters
// themselves always go), then splits at runs of Unicode White_Space and joins the pieces with one
// U+0020. The answer may be empty.
std::string clean_transcript(std::string_view text);

}  // namespace yx::dictation
