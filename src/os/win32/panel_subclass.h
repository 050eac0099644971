// The subclass procedure that start-up installs on the panel window.
#pragma once

#include <windows.h>

#include "common/result.h"

namespace yx::win32 {

// Passes every message to the default processing unchanged, except WM_NCACTIVATE, which goes on
// with lParam -1 (its wParam, the new activation state, unchanged): the default processing then
// does not repaint the non-client area for the change of activation, so the frameless panel never
// flashes a caption when it gains or loses activation.
LRESULT CALLBACK panel_subclass_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                     DWORD_PTR data);

// Installs panel_subclass_proc on `panel` with subclass id 1 and reference data 0. UI thread only.
// Fails with "SetWindowSubclass on the panel window failed"; start-up goes on without it then.
Status install_panel_subclass(HWND panel);

}  // namespace yx::win32
