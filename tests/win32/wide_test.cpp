/*
 * Checks widen and narrow against fixed strings: UTF-8 sequences of one to four bytes survive the
 * round trip, and an unpaired UTF-16 surrogate comes out as U+FFFD.
 */
#include <gtest/gtest.h>

#include "os/win32/wide.h"

namespace yx::win32 {
namespace {

TEST(Wide, RoundTripsEveryPlane) {
  const std::string text = "C:\\Bilder\\J\xC3\xB6rg \xE2\x82\xAC \xF0\x9F\x98\x80.png";
  const std::wstring wide = widen(text);
  EXPECT_EQ(wide, L"C:\\Bilder\\J\u00F6rg \u20AC \U0001F600.png");
  EXPECT_EQ(narrow(wide), text);
}

TEST(Wide, UnpairedSurrogatesBecomeReplacementCharacters) {
  const std::wstring lone_high{L'a', static_cast<wchar_t>(0xD83D), L'b'};
  const std::wstring lone_low{static_cast<wchar_t>(0xDE00)};
  const std::wstring high_at_end{L'x', static_cast<wchar_t>(0xD83D)};
  // Split in two because the hex escape would otherwise take the b as another digit.
  EXPECT_EQ(narrow(lone_high), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(narrow(lone_low), "\xEF\xBF\xBD");
  EXPECT_EQ(narrow(high_at_end), "x\xEF\xBF\xBD");
  EXPECT_EQ(narrow(L""), "");
}

}  // namespace
}  // namespace yx::win32
