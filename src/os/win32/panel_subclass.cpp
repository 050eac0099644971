/*
 * Hooks into the panel's window procedure through the common controls' subclass chain, where one
 * message is altered and DefSubclassProc hands each on to the procedure beneath.
 */
#include "os/win32/panel_subclass.h"

#include <commctrl.h>

namespace yx::win32 {

LRESULT CALLBACK panel_subclass_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  if (message == WM_NCACTIVATE) return DefSubclassProc(hwnd, WM_NCACTIVATE, wparam, -1);
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

Status install_panel_subclass(HWND panel) {
  if (!SetWindowSubclass(panel, &panel_subclass_proc, 1, 0)) return fail("SetWindowSubclass on the panel window failed");
  return {};
}

}  // namespace yx::win32
