/*
 * Computes the motion of a panel move without touching a clock or a window. A move fills in its
 * springs with effective_spring, measures each axis, steps the two axes independently and turns
 * both progress values into a rectangle. Integer differences and sums go through the wrapping
 * helpers because signed overflow is undefined in C++.
 */
#include "panel/spring_motion.h"

#include <cmath>
#include <limits>

namespace yx::panel {
namespace {

double field_or(double value, double fallback) {
  return std::isfinite(value) && value > 0 ? value : fallback;
}

// Window coordinates may be anywhere in 32 bits; their arithmetic wraps rather than overflowing.
std::int32_t wrapping_sub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// |INT32_MIN| stays INT32_MIN, as two's complement negation gives.
std::int32_t wrapping_abs(std::int32_t a) {
  return a < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a)) : a;
}

double larger_change(std::int32_t from_a, std::int32_t to_a, std::int32_t from_b, std::int32_t to_b) {
  std::int32_t a = wrapping_abs(wrapping_sub(to_a, from_a));
  std::int32_t b = wrapping_abs(wrapping_sub(to_b, from_b));
  return static_cast<double>(a > b ? a : b);
}

std::int32_t field_at(std::int32_t from, std::int32_t to, double progress) {
  double delta = static_cast<double>(wrapping_sub(to, from));
  // From 10 to 20 at progress 0.25 the change is 2.5, which rounds to 3 and gives 13.
  return wrapping_add(from, saturate_i32(std::round(delta * progress)));
}

}  // namespace

Spring effective_spring(const Spring& given) {
  const Spring defaults{};
  return Spring{field_or(given.mass, defaults.mass), field_or(given.tension, defaults.tension),
                field_or(given.friction, defaults.friction)};
}

bool SpringAxis::at_rest() const {
  return (1 - progress) * distance < kRestDistancePx &&
         std::abs(velocity) * distance < kRestSpeedPxPerSecond;
}

void SpringAxis::step(const Spring& spring, double dt) {
  if (at_rest()) return;
  // Velocity is updated first, and the new value then moves the progress. With the default spring,
  // both values at zero and dt 0.016, velocity becomes 170 * 0.016 = 2.72 and progress 0.04352.
  velocity += ((spring.tension * (1 - progress) - spring.friction * velocity) / spring.mass) * dt;
  progress += dt * velocity;
  // The test is negated so that NaN, which compares false with everything, also ends on the
  // target.
  if (!(progress < 1 && std::isfinite(progress))) {
    progress = 1;
    velocity = 0;
  }
}

double axis_distance_x(const PanelRect& from, const PanelRect& to) {
  return larger_change(from.x, to.x, from.w, to.w);
}

double axis_distance_y(const PanelRect& from, const PanelRect& to) {
  return larger_change(from.y, to.y, from.h, to.h);
}

PanelRect rect_at(const PanelRect& from, const PanelRect& to, double px, double py) {
  return PanelRect{field_at(from.x, to.x, px), field_at(from.y, to.y, py), field_at(from.w, to.w, px),
                   field_at(from.h, to.h, py)};
}

std::int32_t saturate_i32(double value) {
  if (std::isnan(value)) return 0;
  // Out-of-range values are caught before the cast, because converting them to an integer is
  // undefined.
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace yx::panel
