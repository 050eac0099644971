// The panel commands, all on the UI thread and answered at once. Rectangles are in physical pixels,
// computed by the panel page and replied as [x, y, w, h]; nothing here scales, clamps or checks
// them. Window steps that only help (mode hints, order, showing, the foreground request, animation
// frames) never fail a command; a refused placement does.
//
//   panel_hide           hides the window labelled "panel". Errors: "no panel window"; the
//                        platform's hide text.
//   panel_place {x,y,w,h}  ends any animated move (its target is forgotten too), then puts the
//                        panel at the rectangle, above other windows, without activating or showing
//                        it. The move ends even when the window is missing. Errors: "no panel
//                        window"; the placement's text.
//   panel_glance         non-activating mode, then shown without taking the focus from the program
//                        in use. Error: "no panel window".
//   panel_release        non-activating mode; the panel is neither shown nor hidden. Granted to no
//                        page. Error: "no panel window".
//   panel_claim          activatable mode, and a visible panel is asked to become the active window
//                        (the window manager may refuse; that is not an error). Error: "no panel
//                        window".
//   panel_place_tween {x,y,w,h,sx,sy,immediate}  moves the panel with spring motion (sx drives x
//                        and width, sy y and height) on a thread of its own, answering before the
//                        first frame; see PanelControl::place_tween.
//   panel_place_stop     ends any animated move and puts the panel at that move's target at once.
//   panel_work_area      the work area of the monitor nearest the pointer. Errors: "GetMonitorInfoW
//                        failed"; "the pointer position cannot be read".
//   panel_should_show    (main page) false while the desktop is in quiet time or the active window
//                        is full screen. Error: "the desktop state cannot be read: no display".
//   panel_button_down    whether the primary mouse button is down now. Never fails.
#pragma once

#include <string>

#include "common/panel_types.h"
#include "panel/panel_control.h"
#include "platform/command_registry.h"

namespace yx::panel {

// Registers the panel commands over `panel`, granted to the panel page (panel_should_show to the
// main page, panel_release to none).
void add_panel_commands(platform::CommandRegistry& commands, PanelControl& panel);

// [x,y,w,h]
std::string rect_json(const PanelRect& rect);

}  // namespace yx::panel
