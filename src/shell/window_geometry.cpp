#include "shell/window_geometry.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace yx::shell {

namespace {

using nlohmann::ordered_json;

// The largest integer a double holds exactly (JavaScript's Number.MAX_SAFE_INTEGER): the page
// reads the rows with the same bound.
constexpr std::int64_t kMaxSafeInteger = (std::int64_t{1} << 53) - 1;

// A value as the text it would be in the page (String(value)).
std::string text_of(const ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

// The base-10 integer at the start of `text` (after white space, with an optional sign).
std::optional<std::int64_t> leading_integer(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t n = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    n = n * 10 + (text[i] - '0');
    if (n > kMaxSafeInteger) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  return negative ? -n : n;
}

}  // namespace

WindowGeometry geometry_from_rows(const ordered_json& rows) {
  WindowGeometry g;
  if (!rows.is_array()) return g;
  for (const auto& row : rows) {
    if (!row.is_object() || !row.contains("key") || !row["key"].is_string()) continue;
    const std::string key = row["key"].get<std::string>();
    const std::string text = text_of(row.value("value", ordered_json()));
    if (key == "window.maximized")
      g.maximized = text == "true";
    else if (key == "window.x")
      g.x = leading_integer(text);
    else if (key == "window.y")
      g.y = leading_integer(text);
    else if (key == "window.w")
      g.w = leading_integer(text);
    else if (key == "window.h")
      g.h = leading_integer(text);
  }
  return g;
}

std::optional<platform::ScreenRect> fit_to_monitors(const WindowGeometry& g,
                                                    std::span<const platform::ScreenRect> monitors,
                                                    const platform::WindowFrame& window) {
  if (!g.x || !g.y || !g.w || !g.h || monitors.empty() || *g.w < 1 || *g.h < 1) return std::nullopt;
  // The frame the stored rectangle stands for: a window manager pushes a window whose frame leaves
  // the screen back onto it, away from where it was placed.
  const platform::FrameMargins& frame = window.margins;
  const std::int64_t across = frame.left + frame.right, down = frame.top + frame.bottom;
  const std::int64_t min_width = std::max(kMinWindowWidth, window.min_width);
  const std::int64_t min_height = std::max(kMinWindowHeight, window.min_height);
  const std::int64_t left = *g.x - frame.left, top = *g.y - frame.top;
  const std::int64_t width = *g.w + across, height = *g.h + down;
  // Twice the centre, to stay in whole numbers.
  const std::int64_t cx2 = 2 * left + width, cy2 = 2 * top + height;
  const auto holds_centre = [&](const platform::ScreenRect& m) {
    return cx2 >= 2 * std::int64_t{m.x} && cx2 < 2 * (std::int64_t{m.x} + m.width) && cy2 >= 2 * std::int64_t{m.y} &&
           cy2 < 2 * (std::int64_t{m.y} + m.height);
  };
  const auto found = std::find_if(monitors.begin(), monitors.end(), holds_centre);
  const platform::ScreenRect& m = found != monitors.end() ? *found : monitors.front();
  const std::int64_t fw = std::max<std::int64_t>(min_width + across, std::min<std::int64_t>(width, m.width));
  const std::int64_t fh = std::max<std::int64_t>(min_height + down, std::min<std::int64_t>(height, m.height));
  const std::int64_t fx = std::max<std::int64_t>(m.x, std::min<std::int64_t>(left, std::int64_t{m.x} + m.width - fw));
  const std::int64_t fy = std::max<std::int64_t>(m.y, std::min<std::int64_t>(top, std::int64_t{m.y} + m.height - fh));
  return platform::ScreenRect{static_cast<int>(fx + frame.left), static_cast<int>(fy + frame.top),
                              static_cast<int>(fw - across), static_cast<int>(fh - down)};
}

}  // namespace yx::shell
