// The arithmetic of one animated panel move: the springs, their integration and the rectangle of a
// tick. Pure functions and values; the move's thread (tween.h) drives them with a clock.
//
// Each axis runs its progress p from 0 to 1 with velocity v (progress per second). The X axis
// carries x and width, the Y axis y and height. The motion is critically damped or slower for the
// page's springs and is never allowed to overshoot: p is clamped at 1.
#pragma once

#include <chrono>
#include <cstdint>

#include "common/panel_types.h"

namespace yx::panel {

// Pacing and limits of a move.
inline constexpr std::chrono::milliseconds kTweenTick{16};       // sleep between ticks (~60 fps)
inline constexpr double kTweenMaxStepSeconds = 0.032;             // a late tick does not fling the spring
inline constexpr std::chrono::milliseconds kTweenTimeLimit{1200};  // the move ends here whatever the springs do
inline constexpr double kRestDistancePx = 0.5;                    // an axis rests under half a pixel to go
inline constexpr double kRestSpeedPxPerSecond = 5;                // ... and under 5 px/s

// The spring a move really uses: each field that is not finite and greater than zero takes its
// default alone (mass 1, tension 170, friction 26).
Spring effective_spring(const Spring& given);

// One axis of a move. `distance` is the axis' length in pixels (see axis_distance); it may be
// negative after 32-bit wrap-around, which makes the axis rest from the start.
struct SpringAxis {
  double distance = 0;
  double progress = 0;
  double velocity = 0;

  // Less than half a pixel to go and slower than 5 px/s.
  bool at_rest() const;
  // One semi-implicit Euler step of `dt` seconds, skipped when the axis is at rest. Progress that
  // reaches 1 or stops being finite is set to 1 with zero velocity.
  void step(const Spring& spring, double dt);
};

// The length of the X axis (larger of the x and width changes) and of the Y axis (larger of the y
// and height changes), with 32-bit wrap-around on the differences and absolute values.
double axis_distance_x(const PanelRect& from, const PanelRect& to);
double axis_distance_y(const PanelRect& from, const PanelRect& to);

// The rectangle at progress (px, py): each field is from + round(delta * p), the rounding half away
// from zero, saturated to 32 bits (NaN to 0), and the sum wrapped in 32 bits. Progress 1 gives `to`.
PanelRect rect_at(const PanelRect& from, const PanelRect& to, double px, double py);

// Saturating conversion of a double to int32 (NaN gives 0). Exposed for its tests.
std::int32_t saturate_i32(double value);

}  // namespace yx::panel
