/*
 * Checks the text helpers around transcription with tables of input and expected output: removing
 * bracketed annotations and evening out white space, replacing invalid UTF-8, and choosing a
 * thread count. The cases are independent and share no state.
 */
#include "dictation/transcript_text.h"

#include "common/utf8.h"

#include <gtest/gtest.h>

#include "dictation/transcribe.h"

namespace yx::dictation {
namespace {

// Brackets are counted, not paired by kind: in "(a [b) c] d" the depth goes 1, 2, 1, 0 and only
// "d" remains. A stray closer is dropped, and an unclosed opener removes the rest.
TEST(CleanTranscript, RemovesBracketsAndNormalisesSpace) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {" Hello there. [laughs] Bye.", "Hello there. Bye."},
      {" [music]", ""},
      {" (music) (applause)", ""},
      {"a ) b", "a b"},
      {"keep (this is gone", "keep"},
      {"one\ttwo\n\nthree", "one two three"},
      {"no\u00A0break", "no break"},
      {"ideo\u3000graphic\u2028line", "ideo graphic line"},
      {"(a [b) c] d", "d"},
      {"[a [b] c] d", "d"},
      {"x ] y [ z", "x y"},
      {"{braces} <angle> \uFF08full\uFF09", "{braces} <angle> \uFF08full\uFF09"},
      {"  lead and trail  ", "lead and trail"},
      {"", ""},
      {" \t\r\n", ""},
      {"caf\u00E9 (x) \u00FCber", "caf\u00E9 \u00FCber"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_transcript(c.in), c.out) << "input: " << c.in;
}

TEST(Utf8Lossy, ReplacesEachInvalidSequence) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "plain"},
      {"ok \xC3\xA9", "ok \xC3\xA9"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},                       // truncated 3-byte sequence: one U+FFFD
      {"\xE2\x82" "x", "\xEF\xBF\xBD" "x"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: three bad bytes
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},           // overlong
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_lossy(c.in), c.out);
    // The two functions must agree: text is valid exactly when the lossy conversion leaves it
    // unchanged.
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out);
  }
}

TEST(TranscriptionThreads, HalfTheProcessorsWithinOneToEight) {
  // Half is rounded down, then held within 1 to 8: 15 gives 7, 1 gives 1 and 64 gives 8. A count
  // of 0, which the standard library reports when it cannot tell, gives 2.
  const std::pair<unsigned, int> cases[] = {{0, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2},
                                            {8, 4}, {15, 7}, {16, 8}, {64, 8}};
  for (auto [processors, threads] : cases) EXPECT_EQ(transcription_threads(processors), threads) << processors;
}

}  // namespace
}  // namespace yx::dictation
