// The floating panel's window styles and placement on Win32.
//
// Non-activating mode is WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW (no focus on click, no taskbar or
// task-switcher entry); activatable mode has neither. WS_EX_TRANSPARENT (click-through) is cleared
// in both modes, the caption and frame bits are stripped, and every SetWindowPos inserts after
// HWND_TOPMOST without SWP_SHOWWINDOW, so nothing here shows a hidden panel.
#include <windows.h>
#include <dwmapi.h>

#include "os/panel_window.h"
#include "os/win32/win_error.h"

namespace yx::os {
namespace {

constexpr LONG_PTR kModeBits = 0x080000A0;           // WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT
constexpr LONG_PTR kNonActivatingBits = 0x08000080;  // WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW
constexpr LONG_PTR kFrameBits = 0x00CF0000;          // caption, system menu, thick frame, min/max boxes

constexpr DWORD kNcRenderingPolicy = 2;       // DWMWA_NCRENDERING_POLICY
constexpr DWORD kNcRenderingDisabled = 1;     // DWMNCRP_DISABLED
constexpr DWORD kWindowCornerPreference = 33;  // DWMWA_WINDOW_CORNER_PREFERENCE (Windows 11)
constexpr DWORD kCornerDoNotRound = 1;         // DWMWCP_DONOTROUND

HWND hwnd_of(NativeWindow* window) { return reinterpret_cast<HWND>(window); }

// No non-client rendering by the window manager and square corners. Best effort: Windows 10 does
// not know the corner attribute.
void set_frame_attributes(HWND hwnd) {
  DWORD policy = kNcRenderingDisabled;
  DwmSetWindowAttribute(hwnd, kNcRenderingPolicy, &policy, sizeof policy);
  DWORD corners = kCornerDoNotRound;
  DwmSetWindowAttribute(hwnd, kWindowCornerPreference, &corners, sizeof corners);
}

void strip_frame(HWND hwnd) {
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  if (style & kFrameBits) SetWindowLongPtrW(hwnd, GWL_STYLE, style & ~kFrameBits);
}

class Win32PanelWindow final : public PanelWindow {
 public:
  void claim_styles(NativeWindow* window, bool non_activating) override {
    HWND hwnd = hwnd_of(window);
    LONG_PTR ex_style = GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & ~kModeBits;
    if (non_activating) ex_style |= kNonActivatingBits;
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex_style);  // always written, even when unchanged
    strip_frame(hwnd);
    // Re-asserts the topmost band and makes Windows recompute the frame from the new styles.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    set_frame_attributes(hwnd);
  }

  Status place(NativeWindow* window, const PanelRect& rect) override {
    HWND hwnd = hwnd_of(window);
    strip_frame(hwnd);
    if (!SetWindowPos(hwnd, HWND_TOPMOST, rect.x, rect.y, rect.w, rect.h, SWP_NOACTIVATE | SWP_FRAMECHANGED))
      return fail(win32::last_error_hresult_text());
    set_frame_attributes(hwnd);
    return {};
  }

  void move(NativeWindow* window, const PanelRect& rect) override {
    SetWindowPos(hwnd_of(window), HWND_TOPMOST, rect.x, rect.y, rect.w, rect.h, SWP_NOACTIVATE);
  }

  void show_without_activation(NativeWindow* window) override { ShowWindow(hwnd_of(window), SW_SHOWNOACTIVATE); }

  void bring_to_foreground(NativeWindow* window) override { SetForegroundWindow(hwnd_of(window)); }

  std::optional<PanelRect> outer_rect(NativeWindow* window) override {
    RECT r{};
    if (!GetWindowRect(hwnd_of(window), &r)) return std::nullopt;
    return PanelRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
};

}  // namespace

PanelWindow& system_panel_window() {
  static Win32PanelWindow window;
  return window;
}

}  // namespace yx::os
