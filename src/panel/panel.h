// The floating panel's native control: the bodies of the panel commands.
//
// All of them run on the UI thread inside the command dispatcher and answer at once. Rectangles are
// in physical pixels, computed by the panel page; nothing here scales, clamps or checks them. Window
// steps that only help (mode hints, order, showing, the foreground request, animation frames) never
// fail a command; a refused placement does.
#pragma once

#include "common/result.h"
#include "common/panel_types.h"
#include "platform/app_handle.h"

namespace yx::panel {

// panel_hide: hides the window labelled "panel".
// Errors: "no panel window"; the platform's hide text.
Status hide_panel(platform::AppHandle& app);

// panel_place: ends any animated move (its target is forgotten too), then puts the panel at `rect`,
// above other windows, without activating or showing it. The move ends even when the window is
// missing. Errors: "no panel window"; the placement's text.
Status set_panel_rect(platform::AppHandle& app, PanelRect rect);

// panel_glance: non-activating mode, then shown without taking the focus from the program in use.
// Error: "no panel window".
Status glance_panel(platform::AppHandle& app);

// panel_release: non-activating mode; the panel is neither shown nor hidden.
// Error: "no panel window".
Status release_panel(platform::AppHandle& app);

// panel_claim: activatable mode, and a visible panel is asked to become the active window (the
// window manager may refuse; that is not an error). Error: "no panel window".
Status claim_panel(platform::AppHandle& app);

// panel_place_tween: moves the panel to `target` with spring motion (`sx` drives x and width, `sy`
// y and height) on a thread of its own, answering before the first frame. Any later placement
// command ends the move. Places at once when `immediate`, when the window's rectangle cannot be
// read, when it already equals `target`, or when no thread can be started.
// Errors: "no panel window" (nothing changed then); the placement's text on the at-once path.
Status start_panel_tween(platform::AppHandle& app, PanelRect target, Spring sx, Spring sy, bool immediate);

// panel_place_stop: ends any animated move and puts the panel at that move's target at once. With
// no move in progress it answers success without touching a window.
// Errors (only with a move): "no panel window"; the placement's text.
Status stop_panel_tween(platform::AppHandle& app);

// panel_work_area: the work area of the monitor nearest the pointer, in physical pixels.
// Errors: "GetMonitorInfoW failed"; "the pointer position cannot be read".
Result<PanelRect> cursor_work_area();

// panel_should_show: false while the desktop is in quiet time (notification banners off) or the
// active window is full screen, else true. Error: "the desktop state cannot be read: no display".
Result<bool> user_accepts_notifications();

// panel_button_down: whether the primary mouse button is down now. Never fails.
bool primary_button_down();

}  // namespace yx::panel
