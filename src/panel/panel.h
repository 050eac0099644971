// The floating panel of the running program: its control over this system's panel window, with
// the placement state and the move launcher that the control shares with its move threads.
//
// The program creates one at start-up and keeps it until the process ends: a move's thread may
// still read the placement state while the process exits.
#pragma once

#include "panel/move_launcher.h"
#include "panel/panel_control.h"
#include "panel/placement_state.h"

namespace yx::panel {

class Panel {
 public:
  Panel();
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  PanelControl& control() { return control_; }

 private:
  PlacementState state_;
  ThreadMoveLauncher launcher_;
  PanelControl control_;
};

}  // namespace yx::panel
