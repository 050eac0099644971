// Title-bar colours through the desktop window manager (Windows 11: DWMWA_CAPTION_COLOR and
// DWMWA_TEXT_COLOR, which mingw-w64's headers do not name).
#include <windows.h>
#include <dwmapi.h>

#include "os/titlebar.h"
#include "os/win32/win_error.h"

namespace yx::os {
namespace {

constexpr DWORD kCaptionColorAttribute = 35;
constexpr DWORD kTextColorAttribute = 36;

}  // namespace

Status set_titlebar_colors(os::NativeWindow* window, std::uint32_t caption_bgr, std::uint32_t text_bgr) {
  HWND hwnd = reinterpret_cast<HWND>(window);
  // A window manager that does not know the caption attribute fails here, and the title bar stays
  // as it was: the text colour is not set on its own.
  COLORREF caption = caption_bgr;
  if (HRESULT hr = DwmSetWindowAttribute(hwnd, kCaptionColorAttribute, &caption, sizeof caption); FAILED(hr))
    return fail(win32::hresult_text_labelled(hr));
  COLORREF text = text_bgr;
  if (HRESULT hr = DwmSetWindowAttribute(hwnd, kTextColorAttribute, &text, sizeof text); FAILED(hr))
    return fail(win32::hresult_text_labelled(hr));
  return {};
}

// The title bar is the system's own; the window manager colours it.
void install_caption_bar(os::NativeWindow*) {}

}  // namespace yx::os
