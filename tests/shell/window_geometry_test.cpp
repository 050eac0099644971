// The main window's placement rules: the rows read as the page writes them, and the stored
// rectangle fitted onto the monitors with the whole frame on the screen.
#include "shell/window_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace yx::shell {
namespace {

using nlohmann::ordered_json;
using platform::ScreenRect;
using platform::WindowFrame;

ordered_json rows(std::initializer_list<std::pair<const char*, ordered_json>> values) {
  ordered_json all = ordered_json::array();
  for (const auto& [key, value] : values) all.push_back({{"key", std::string("window.") + key}, {"value", value}});
  all.push_back({{"key", "window.gridHourPx"}, {"value", "55"}});  // another key under window.
  return all;
}

WindowGeometry normal(std::optional<std::int64_t> x, std::optional<std::int64_t> y, std::optional<std::int64_t> w,
                      std::optional<std::int64_t> h) {
  return {false, x, y, w, h};
}

TEST(WindowGeometry, RowsReadAsThePageWritesThem) {
  const struct {
    const char* what;
    ordered_json rows;
    WindowGeometry want;
  } cases[] = {
      {"no rows", ordered_json::array(), WindowGeometry{}},
      {"a normal rectangle", rows({{"maximized", "false"}, {"x", "10"}, {"y", "-20"}, {"w", "800"}, {"h", "600"}}),
       normal(10, -20, 800, 600)},
      {"numbers leading their text",
       rows({{"maximized", "false"}, {"x", " 12px"}, {"y", "+7"}, {"w", "800.9"}, {"h", "600e2"}}),
       normal(12, 7, 800, 600)},
      {"garbage and blanks", rows({{"maximized", "yes"}, {"x", ""}, {"y", "abc"}, {"w", "abc"}, {"h", "-"}}),
       normal(std::nullopt, std::nullopt, std::nullopt, std::nullopt)},
      {"a number past any pixel count",
       rows({{"maximized", "false"}, {"x", "0"}, {"y", "0"}, {"w", std::string(30, '9')}, {"h", "9007199254740991"}}),
       normal(0, 0, std::nullopt, 9007199254740991)},
      {"values SQLite keeps as numbers or null",
       rows({{"maximized", "true"}, {"x", 5}, {"y", -3.7}, {"w", nullptr}, {"h", 600}}),
       WindowGeometry{true, 5, -3, std::nullopt, 600}},
  };
  for (const auto& c : cases) EXPECT_EQ(geometry_from_rows(c.rows), c.want) << c.what;
}

TEST(WindowGeometry, FitsTheStoredRectangleOntoAMonitor) {
  const ScreenRect wide{0, 0, 1920, 1080}, right{1920, 0, 1280, 1024};
  const std::vector<ScreenRect> both{wide, right}, only_wide{wide}, none;
  const struct {
    const char* what;
    WindowGeometry stored;
    std::vector<ScreenRect> monitors;
    std::optional<ScreenRect> want;
  } cases[] = {
      {"no rectangle", WindowGeometry{}, only_wide, std::nullopt},
      {"no monitor", normal(0, 0, 800, 600), none, std::nullopt},
      {"a zero width", normal(0, 0, 0, 600), only_wide, std::nullopt},
      {"a negative height", normal(0, 0, 800, -5), only_wide, std::nullopt},
      {"a rectangle that fits", normal(100, 50, 800, 600), both, ScreenRect{100, 50, 800, 600}},
      {"the second monitor holding the centre", normal(2000, 10, 800, 600), both, ScreenRect{2000, 10, 800, 600}},
      {"too large for the monitor", normal(50, 50, 3000, 2000), only_wide, ScreenRect{0, 0, 1920, 1080}},
      {"too small", normal(10, 10, 300, 200), only_wide, ScreenRect{10, 10, 420, 480}},
      {"on a monitor no longer attached", normal(5000, 3000, 800, 600), {right, wide}, ScreenRect{2400, 424, 800, 600}},
      {"centre on the right edge (exclusive)", normal(1520, 0, 800, 600), both, ScreenRect{1920, 0, 800, 600}},
      {"huge numbers", normal(-9007199254740991, 9007199254740991, 9007199254740991, 9007199254740991), only_wide,
       ScreenRect{0, 0, 1920, 1080}},
  };
  for (const auto& c : cases) EXPECT_EQ(fit_to_monitors(c.stored, c.monitors, {}), c.want) << c.what;
}

// The program's own title bar and border (GTK's layout at 100 %: a 5 px border, a 46 px title bar)
// lie around the stored outer position and inner size; all of it must fit, or the window manager
// pushes the window back when it maps it.
TEST(WindowGeometry, FitsTheWholeFrame) {
  const WindowFrame frame{{5, 5, 5, 51}, 410, 424};
  const std::vector<ScreenRect> wide{{0, 0, 1920, 1080}};
  const struct {
    const char* what;
    WindowGeometry stored;
    ScreenRect want;
  } cases[] = {
      {"left against the right and bottom edges: kept", normal(925, 429, 990, 600), {925, 429, 990, 600}},
      {"frame past the right edge: moved in by the border", normal(930, 100, 990, 600), {925, 100, 990, 600}},
      {"frame past the bottom: moved up by the title bar and border", normal(100, 480, 800, 600), {100, 429, 800, 600}},
      {"frame past the top-left corner", normal(0, 0, 800, 600), {5, 5, 800, 600}},
      {"too large: the frame fills the monitor", normal(50, 50, 3000, 2000), {5, 5, 1910, 1024}},
      {"too small: the smallest inner size, frame around it", normal(1800, 900, 300, 200), {1495, 549, 420, 480}},
  };
  for (const auto& c : cases) EXPECT_EQ(fit_to_monitors(c.stored, wide, frame), c.want) << c.what;
}

// At GDK_SCALE=2 the window system's smallest inner size (its minimum frame less the frame) is
// larger than ours: a smaller stored width is placed as wide as the window will be.
TEST(WindowGeometry, TheWindowSystemsSmallestSizeCountsWhenLarger) {
  const WindowFrame frame{{10, 10, 10, 102}, 820, 848};
  const std::vector<ScreenRect> wide{{0, 0, 1920, 1080}};
  EXPECT_EQ(fit_to_monitors(normal(1500, 900, 800, 600), wide, frame), (ScreenRect{1090, 130, 820, 848}));
}

}  // namespace
}  // namespace yx::shell
