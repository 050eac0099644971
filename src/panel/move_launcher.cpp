/*
 * Runs each move on a detached thread holding its own copies of the tween and the environment,
 * whose pointed-to state and window must outlive it.
 */
#include "panel/move_launcher.h"

#include <system_error>
#include <thread>

namespace yx::panel {

ThreadMoveLauncher::ThreadMoveLauncher(PlacementState& state, os::PanelWindow& window)
    : env_{&state, &window, &steady_tween_clock()} {}

bool ThreadMoveLauncher::launch(const PanelTween& tween) {
  try {
    std::thread([tween, env = env_] { run_panel_tween(tween, env); }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace yx::panel
