// Read-only questions about the desktop that the panel's pages ask before they place, drag or
// summon the panel. UI thread only. Nothing is cached between calls.
#pragma once

#include "common/result.h"
#include "common/panel_types.h"

namespace yx::os {

// The work area (the monitor minus docked bars and panels) of the monitor nearest the pointer, in
// physical pixels. A pointer outside every monitor gives the nearest monitor's work area.
// Errors: "GetMonitorInfoW failed" when no monitor or work area can be had (the pages know this
// text); "the pointer position cannot be read" when there is no pointer to ask.
Result<PanelRect> pointer_work_area();

// Whether the primary mouse button is held down at this moment (the physical right button when
// the buttons are swapped for a left-handed user). Never fails; false when nothing can be read.
bool primary_button_down();

// Whether the desktop would welcome a notification now: false while the user has turned banners
// off (quiet time) or the active window is full screen, else true.
// Errors: "the desktop state cannot be read: no display" without a display.
Result<bool> should_show_panel();

}  // namespace yx::os
