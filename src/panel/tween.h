// One animated panel move: the loop that a move's own thread runs, and the application of its
// frames on the UI thread.
//
// The thread never touches the window. It ticks every 16 ms, integrates both springs and posts each
// changed rectangle to the UI thread, where `apply_panel_position` applies it only if no newer
// placement has happened since the move began.
#pragma once

#include <chrono>
#include <cstdint>

#include "os/panel_window.h"
#include "common/panel_types.h"
#include "panel/placement_state.h"
#include "platform/app_handle.h"

namespace yx::panel {

// Monotonic time and sleeping for a move's thread; tests drive a move with a manual clock.
class TweenClock {
 public:
  virtual ~TweenClock() = default;
  virtual std::chrono::nanoseconds now() = 0;
  virtual void sleep_for(std::chrono::nanoseconds duration) = 0;
};

// steady_clock and a real sleep. Stateless; one instance serves every thread.
TweenClock& steady_tween_clock();

// Everything a move needs besides its own request. All of it outlives every move.
struct TweenEnv {
  PlacementState* state = nullptr;
  os::PanelWindow* window = nullptr;
  TweenClock* clock = nullptr;
};

// The request handed to a move's thread.
struct PanelTween {
  platform::AppHandle* app = nullptr;  // frames are posted through it
  Spring sx;                           // drives x and width
  Spring sy;                           // drives y and height
  std::uint64_t generation = 0;        // the placement generation this move started under
  os::NativeWindow* window = nullptr;
  PanelRect from;                      // the window's rectangle when the move started
  PanelRect to;                        // the target
};

// One frame posted to the UI thread. `full` marks the first and the final frame, which get the full
// placement (frame and order re-asserted); the frames between only move.
struct PanelFrame {
  std::uint64_t generation = 0;
  os::NativeWindow* window = nullptr;
  PanelRect rect;
  bool full = false;
};

// The body of a move's thread: ticks until the move is final (both springs at rest, or 1,200 ms
// passed, which then jumps to the target) or until the placement generation moves on. Posts the
// first frame, every frame whose rectangle changed, and the final frame. A frame that cannot be
// posted is dropped. At the end it empties the recorded target if its move is still current.
void run_panel_tween(const PanelTween& tween, const TweenEnv& env);

// On the UI thread: applies `frame` unless a newer placement has happened. Window failures are
// ignored; the next frame tries again.
void apply_panel_position(PlacementState& state, os::PanelWindow& window, const PanelFrame& frame);

}  // namespace yx::panel
