// The two error text forms. Wine's message table words some messages differently from Windows
// ("File not found." where Windows says "The system cannot find the file specified."), so the
// tests check the form and the code, and that a message is there, never the exact wording.
#include <windows.h>

#include <gtest/gtest.h>

#include "os/os_error.h"
#include "os/win32/win_error.h"

namespace yx::win32 {
namespace {

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(OsErrorText, IsTheSystemMessageWithoutTrailingBlanksAndTheDecimalCode) {
  for (int code : {2, 5, 80, 183}) {
    const std::string text = os::os_error_text(code);
    const std::string tail = " (os error " + std::to_string(code) + ")";
    ASSERT_TRUE(ends_with(text, tail)) << text;
    const std::string message = text.substr(0, text.size() - tail.size());
    EXPECT_FALSE(message.empty()) << code;
    EXPECT_EQ(message, system_message(code));
    EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(message.back(), ' ');
  }
}

TEST(OsErrorText, NamesTheCodeWhenTheSystemHasNoMessage) {
  EXPECT_EQ(os::os_error_text(0x3FFFFFFF), "unknown error 1073741823 (os error 1073741823)");
}

TEST(OsErrorText, LastErrorIsTheThreadsLastErrorCode) {
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(os::last_os_error_text(), os::os_error_text(5));
}

TEST(HresultText, WrapsWin32CodesAndKeepsHresults) {
  EXPECT_EQ(hresult_from_win32(0), 0);
  EXPECT_EQ(static_cast<std::uint32_t>(hresult_from_win32(5)), 0x80070005u);
  EXPECT_EQ(static_cast<std::uint32_t>(hresult_from_win32(1168)), 0x80070490u);
  EXPECT_EQ(static_cast<std::uint32_t>(hresult_from_win32(0x80004005u)), 0x80004005u);
}

TEST(HresultText, IsTheMessageAndTheUpperCaseHexHresult) {
  const std::string text = hresult_text(static_cast<std::int32_t>(0x80070005u));
  ASSERT_TRUE(ends_with(text, " (0x80070005)")) << text;
  EXPECT_EQ(text, system_message(0x80070005u) + " (0x80070005)");
  EXPECT_FALSE(system_message(0x80070005u).empty());
}

TEST(HresultText, IsTheBareHexWhenTheSystemHasNoMessage) {
  EXPECT_EQ(hresult_text(static_cast<std::int32_t>(0xA0BC0DEFu)), "0xA0BC0DEF");
}

TEST(HresultText, AFailureWithLastErrorZeroStillNamesZero) {
  SetLastError(0);
  const std::string text = last_error_hresult_text();
  EXPECT_TRUE(text == "0x00000000" || ends_with(text, " (0x00000000)")) << text;
  SetLastError(ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(ends_with(last_error_hresult_text(), " (0x80070002)"));
}

}  // namespace
}  // namespace yx::win32
