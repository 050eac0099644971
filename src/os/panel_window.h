// The operating-system side of the floating panel window.
//
// The panel has two modes. Non-activating: clicking it or showing it never takes the keyboard focus
// from the program in use, and it has no taskbar or task-switcher entry. Activatable: it can take
// the focus like any window. In both modes it has no caption or frame and stays above ordinary
// windows. Rectangles are the outer frame in physical pixels; the implementation converts to
// whatever unit its window system uses. All calls run on the UI thread, which owns the window.
#pragma once

#include <optional>

#include "common/panel_types.h"
#include "common/result.h"
#include "os/native_window.h"

namespace yx::os {

class PanelWindow {
 public:
  virtual ~PanelWindow() = default;

  // Switches the mode (non_activating true: non-activating, false: activatable), removes any
  // click-through input shape, strips caption and frame and re-asserts the always-above order.
  // Never shows or hides the window. Best effort: never fails.
  virtual void claim_styles(NativeWindow* window, bool non_activating) = 0;

  // The full placement: strips caption and frame, then puts the window's outer frame at `rect`,
  // above ordinary windows, without activating or showing it. The mode is left alone. Fails with
  // a text when the window system refuses the placement.
  virtual Status place(NativeWindow* window, const PanelRect& rect) = 0;

  // The light placement of an animation frame: position and size only, no frame or style work.
  // Best effort: never fails.
  virtual void move(NativeWindow* window, const PanelRect& rect) = 0;

  // Shows the window without activating it. Best effort.
  virtual void show_without_activation(NativeWindow* window) = 0;

  // Asks the window system to make the (already visible) window the active one. The window system
  // may refuse; a hidden window is not shown. Best effort.
  virtual void bring_to_foreground(NativeWindow* window) = 0;

  // The window's outer rectangle as the window system has it, or nothing when it cannot be read.
  virtual std::optional<PanelRect> outer_rect(NativeWindow* window) = 0;
};

// The implementation for this system. Lives until exit.
PanelWindow& system_panel_window();

}  // namespace yx::os
