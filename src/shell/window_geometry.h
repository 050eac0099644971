// The main window reopens where it was left: the page keeps its placement in five rows of the
// database's settings table (window.maximized, window.x, window.y: the outer position, window.w,
// window.h: the inner size, in physical pixels); native code reads them before the page runs and
// places the window before it is first shown. These are the rules, apart from the window system.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <nlohmann/json.hpp>

#include "platform/window_placement.h"

namespace yx::shell {

// The smallest inner size the main window's configuration allows.
inline constexpr int kMinWindowWidth = 420;
inline constexpr int kMinWindowHeight = 480;

struct WindowGeometry {
  bool maximized = true;
  std::optional<std::int64_t> x, y, w, h;

  bool operator==(const WindowGeometry&) const = default;
};

// The geometry the rows (a JSON array of {key, value} objects, as the SQL service answers them)
// describe: the defaults (maximized, no rectangle), changed by each `window.` row: "true" maximizes,
// a number is read as a base-10 integer from the start of its text (none for a text that does not
// start with one, or for one too large to survive arithmetic, as the page reads it). Other keys
// are ignored.
WindowGeometry geometry_from_rows(const nlohmann::ordered_json& rows);

// Where to put the window: its outer position and inner size, such that its whole frame (the
// margins of `frame` around them) lies on the first monitor holding the frame's centre (else the
// first monitor) and is no larger than that monitor, and the inner size is no smaller than the
// smallest size (the larger of ours and the window system's, `frame`'s). None without a whole stored
// rectangle of positive size, or without monitors.
std::optional<platform::ScreenRect> fit_to_monitors(const WindowGeometry& geometry,
                                                    std::span<const platform::ScreenRect> monitors,
                                                    const platform::WindowFrame& frame);

}  // namespace yx::shell
