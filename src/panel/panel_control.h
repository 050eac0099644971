// The panel command bodies over an injected window seam, placement state and move launcher. The
// public functions in panel.h run these with the process-wide state and this system's window.
//
// Every body runs on the UI thread and answers success or one error text. The window is looked up
// by its label on every call and never cached.
#pragma once

#include "common/result.h"
#include "os/panel_window.h"
#include "panel/move_launcher.h"
#include "common/panel_types.h"
#include "panel/placement_state.h"
#include "platform/app_handle.h"

namespace yx::panel {

// The label of the panel window.
inline constexpr const char* kPanelLabel = "panel";

// The native handle of the window labelled "panel". Error: "no panel window".
Result<os::NativeWindow*> find_panel_window(platform::AppHandle& app);

class PanelControl {
 public:
  PanelControl(PlacementState& state, os::PanelWindow& window, MoveLauncher& launcher);

  // Hides the panel through the platform. Errors: "no panel window", or the platform's hide text.
  Status hide(platform::AppHandle& app);

  // Ends any move (generation advanced, target forgotten), then the full placement at `rect`.
  // The move is ended even when the answer is "no panel window". Errors: "no panel window", the
  // placement's text.
  Status place(platform::AppHandle& app, PanelRect rect);

  // Non-activating mode, then shown without activation. Error: "no panel window".
  Status glance(platform::AppHandle& app);

  // Non-activating mode; neither shown nor hidden. Error: "no panel window".
  Status release(platform::AppHandle& app);

  // Activatable mode, then asks for the foreground (a refusal is not an error). Visibility is
  // unchanged. Error: "no panel window".
  Status claim(platform::AppHandle& app);

  // Moves the panel to `target` with spring motion from where it is now, and answers before the
  // move has a frame. Places at once instead when `immediate`, when the window's rectangle cannot
  // be read, when it already equals `target`, or when no thread can be started for the move.
  // Errors: "no panel window" (then nothing has changed), the placement's text on the at-once path.
  Status place_tween(platform::AppHandle& app, PanelRect target, Spring sx, Spring sy, bool immediate);

  // Ends any move; when one was in progress, puts the panel at its target at once. With no move in
  // progress it answers success without looking the window up. Errors (only with a move): "no panel
  // window", the placement's text.
  Status place_stop(platform::AppHandle& app);

 private:
  Status place_now(os::NativeWindow* window, PanelRect rect);

  PlacementState& state_;
  os::PanelWindow& window_;
  MoveLauncher& launcher_;
};

}  // namespace yx::panel
