/*
 * Both functions walk their input one code point at a time and re-encode what they keep; cleaning
 * handles brackets and whitespace in the same single scan.
 */
#include "dictation/transcript_text.h"

#include "common/utf8.h"

namespace yx::dictation {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // The loop has no step of its own because decode_utf8_at moves i forward.
  for (std::size_t i = 0; i < bytes.size();) {
    bool bad = false;
    append_utf8(out, decode_utf8_at(bytes, i, bad));
  }
  return out;
}

std::string clean_transcript(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  unsigned paren = 0, bracket = 0;
  bool pending_space = false;  // a whitespace run seen since the last kept character
  for (std::size_t i = 0; i < text.size();) {
    bool bad = false;
    const char32_t c = decode_utf8_at(text, i, bad);
    if (c == U'(') { ++paren; continue; }
    if (c == U'[') { ++bracket; continue; }
    if (c == U')') { if (paren > 0) --paren; continue; }
    if (c == U']') { if (bracket > 0) --bracket; continue; }
    // An opener that is never closed drops the rest of the text.
    if (paren != 0 || bracket != 0) continue;
    if (is_white_space(c)) {
      // Stays false until something is kept, so leading whitespace vanishes.
      pending_space = !out.empty();
      continue;
    }
    // Waiting for a kept character drops trailing whitespace and turns "a (b) c" into "a c", with
    // one space.
    if (pending_space) out += ' ';
    pending_space = false;
    append_utf8(out, c);
  }
  return out;
}

}  // namespace yx::dictation
