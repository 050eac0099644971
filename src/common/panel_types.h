// The two small value types of the panel commands: shared by the OS seam that places the panel
// window, the argument readers and the panel control.
#pragma once

#include <cstdint>

namespace yx {

// A rectangle of the panel window's outer frame in physical (device) pixels: left and top edge in
// screen coordinates, outer width and height. Never scaled, clamped or checked on its way to the
// window system.
struct PanelRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;

  bool operator==(const PanelRect&) const = default;
};

// The spring of one axis of an animated move, as the page sends it. Fields that are not finite and
// positive are replaced by defaults only when a move runs (see spring_motion.h).
struct Spring {
  double mass = 1;
  double tension = 170;
  double friction = 26;

  bool operator==(const Spring&) const = default;
};

}  // namespace yx
