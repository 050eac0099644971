// The panel's desktop questions on Win32: the work area of the monitor under the pointer, the
// primary button's state and the user's notification state.
#include <windows.h>
#include <shellapi.h>

#include "os/panel_desktop.h"
#include "os/win32/notification_state.h"
#include "os/win32/win_error.h"

namespace yx::os {

Result<PanelRect> pointer_work_area() {
  POINT pointer{0, 0};
  if (!GetCursorPos(&pointer)) return fail(win32::last_error_hresult_text());
  // The nearest monitor, also for a pointer in a gap between monitors or beyond the desktop.
  HMONITOR monitor = MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;  // the plain structure (40 bytes)
  if (!GetMonitorInfoW(monitor, &info)) return fail("GetMonitorInfoW failed");
  const RECT& work = info.rcWork;
  return PanelRect{work.left, work.top, work.right - work.left, work.bottom - work.top};
}

bool primary_button_down() {
  // A left-handed user's primary button is the physical right one.
  const int key = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return (GetAsyncKeyState(key) & 0x8000) != 0;
}

Result<bool> should_show_panel() {
  QUERY_USER_NOTIFICATION_STATE state = static_cast<QUERY_USER_NOTIFICATION_STATE>(0);
  if (HRESULT hr = SHQueryUserNotificationState(&state); FAILED(hr)) return fail(win32::hresult_text(hr));
  return win32::notification_state_accepts(static_cast<int>(state));
}

}  // namespace yx::os
