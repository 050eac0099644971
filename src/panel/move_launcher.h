// Starting a move's thread. The command bodies start moves through this interface so that tests can
// run a move on the test thread, one tick at a time.
#pragma once

#include "panel/tween.h"

namespace yx::panel {

class MoveLauncher {
 public:
  virtual ~MoveLauncher() = default;
  // Starts `tween` running on its own. Answers false when it could not be started.
  virtual bool launch(const PanelTween& tween) = 0;
};

// One detached, unnamed thread with the default stack per move, paced by the steady clock.
class ThreadMoveLauncher final : public MoveLauncher {
 public:
  ThreadMoveLauncher(PlacementState& state, os::PanelWindow& window);
  // False when the system refuses a new thread (std::system_error), so the caller can place the
  // panel at once instead of ending the process.
  bool launch(const PanelTween& tween) override;

 private:
  TweenEnv env_;
};

}  // namespace yx::panel
