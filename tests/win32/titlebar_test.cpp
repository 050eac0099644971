// Title-bar colours through the desktop window manager.
#include <windows.h>

#include <gtest/gtest.h>

#include "os/titlebar.h"
#include "os/win32/win_error.h"

namespace yx::os {
namespace {

// Wine's DwmSetWindowAttribute is a stub that answers S_OK for any attribute and any window, so
// only the successful path can run here; the failure text's form is checked on its own.
TEST(TitlebarWin, SetsBothCaptionColoursOnARealWindow) {
  HWND window = CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr) << GetLastError();
  install_caption_bar(reinterpret_cast<os::NativeWindow*>(window));
  EXPECT_TRUE(set_titlebar_colors(reinterpret_cast<os::NativeWindow*>(window), 0x00202020, 0x00FFFFFF).ok());
  EXPECT_TRUE(set_titlebar_colors(reinterpret_cast<os::NativeWindow*>(window), kDefaultCaptionColor,
                                   kDefaultCaptionColor).ok());
  DestroyWindow(window);
}

TEST(TitlebarWin, AnHresultWithoutAMessageIsLabelled) {
  EXPECT_EQ(win32::hresult_text_labelled(static_cast<std::int32_t>(0xA0BC0DEFu)), "HRESULT (0xA0BC0DEF)");
  EXPECT_EQ(win32::hresult_text_labelled(static_cast<std::int32_t>(0x80070005u)),
            win32::hresult_text(static_cast<std::int32_t>(0x80070005u)));
}

}  // namespace
}  // namespace yx::os
