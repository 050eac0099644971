/*
 * Steps a move from clock readings and hands its frames to the UI thread. The generation is
 * checked in two places: in the loop before a tick is computed, and in apply_panel_position when
 * the posted frame runs, since a newer placement may arrive between the two.
 */
#include "panel/tween.h"

#include <algorithm>
#include <thread>

#include "panel/spring_motion.h"

namespace yx::panel {
namespace {

class SteadyTweenClock final : public TweenClock {
 public:
  std::chrono::nanoseconds now() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  }
  void sleep_for(std::chrono::nanoseconds duration) override { std::this_thread::sleep_for(duration); }
};

// Seconds between two readings as whole seconds plus the nanosecond remainder, capped so that a
// late tick does not throw the spring forward.
double step_seconds(std::chrono::nanoseconds elapsed) {
  auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
  auto rest = elapsed - whole;
  double seconds = static_cast<double>(whole.count()) + static_cast<double>(rest.count()) / 1e9;
  // After a stall of 500 ms the step is 0.032 s, not 0.5 s.
  return std::min(seconds, kTweenMaxStepSeconds);
}

void post_frame(const PanelTween& tween, const TweenEnv& env, const PanelFrame& frame) {
  // The pointers are copied out so that the task holds no reference to tween or env, which may be
  // gone when the UI thread runs it.
  PlacementState* state = env.state;
  os::PanelWindow* window = env.window;
  // A refused post means the event loop is gone; the frame is of no use then.
  (void)tween.app->post_to_ui([state, window, frame] { apply_panel_position(*state, *window, frame); });
}

}  // namespace

TweenClock& steady_tween_clock() {
  // Never deleted, so static destruction cannot take the clock from a thread still using it.
  static SteadyTweenClock* clock = new SteadyTweenClock();
  return *clock;
}

void run_panel_tween(const PanelTween& tween, const TweenEnv& env) {
  const auto start = env.clock->now();
  auto previous_tick = start;
  const Spring sx = effective_spring(tween.sx);
  const Spring sy = effective_spring(tween.sy);
  SpringAxis x_axis{axis_distance_x(tween.from, tween.to)};
  SpringAxis y_axis{axis_distance_y(tween.from, tween.to)};
  bool first_frame = true;
  PanelRect previous_rect = tween.from;

  for (;;) {
    if (!env.state->is_current(tween.generation)) return;  // a newer placement took over

    const auto now = env.clock->now();
    const double dt = step_seconds(now - previous_tick);
    x_axis.step(sx, dt);
    y_axis.step(sy, dt);

    // When from equals to, both axes have zero length and rest at once, so the first tick is
    // already the final one.
    const bool final_tick =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - start) >= kTweenTimeLimit ||
        (x_axis.at_rest() && y_axis.at_rest());
    const PanelRect rect = final_tick ? tween.to
                                      : rect_at(tween.from, tween.to, x_axis.progress, y_axis.progress);

    if (first_frame || final_tick || rect != previous_rect)
      post_frame(tween, env, PanelFrame{tween.generation, tween.window, rect, first_frame || final_tick});

    if (final_tick) {
      env.state->clear_target_if_current(tween.generation);
      return;
    }
    first_frame = false;
    env.clock->sleep_for(kTweenTick);
    // Keeps the reading from before the sleep, so the next dt covers both the sleep and this
    // tick's work.
    previous_tick = now;
    previous_rect = rect;
  }
}

void apply_panel_position(PlacementState& state, os::PanelWindow& window, const PanelFrame& frame) {
  if (!state.is_current(frame.generation)) return;
  if (frame.full)
    (void)window.place(frame.window, frame.rect);
  else
    window.move(frame.window, frame.rect);
}

}  // namespace yx::panel
