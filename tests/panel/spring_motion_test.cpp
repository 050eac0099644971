#include "panel/spring_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace yx::panel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(EffectiveSpring, EachBadFieldFallsBackAlone) {
  struct Case {
    Spring given, used;
  };
  const Case cases[] = {
      {{0, -5, 26}, {1, 170, 26}},
      {{kNaN, kInf, -kInf}, {1, 170, 26}},
      {{-0.0, 1e-300, 3}, {1, 1e-300, 3}},
      {{0.7, 340, 30}, {0.7, 340, 30}},
      {{2, 0, kNaN}, {2, 170, 26}},
  };
  for (const auto& c : cases) {
    Spring used = effective_spring(c.given);
    EXPECT_EQ(used.mass, c.used.mass);
    EXPECT_EQ(used.tension, c.used.tension);
    EXPECT_EQ(used.friction, c.used.friction);
  }
}

TEST(SpringAxis, WorkedExampleOfThreeTicks) {
  SpringAxis axis{100};
  const Spring spring = effective_spring({});
  axis.step(spring, 0.016);
  EXPECT_NEAR(axis.velocity, 2.72, 1e-12);
  EXPECT_NEAR(axis.progress, 0.04352, 1e-12);
  axis.step(spring, 0.016);
  EXPECT_NEAR(axis.velocity, 4.1901056, 1e-12);
  EXPECT_NEAR(axis.progress, 0.1105616896, 1e-12);
  axis.step(spring, 0.016);
  EXPECT_NEAR(axis.progress, 0.188422391595008, 1e-12);
  EXPECT_EQ(rect_at({0, 0, 377, 420}, {100, 0, 377, 420}, axis.progress, 0).x, 19);
}

TEST(SpringAxis, NeverOvershootsAndStopsAtOne) {
  SpringAxis axis{100};
  axis.step({1, 1e9, 0}, 0.032);  // a spring so stiff that one step would pass the target
  EXPECT_EQ(axis.progress, 1);
  EXPECT_EQ(axis.velocity, 0);
  EXPECT_TRUE(axis.at_rest());
}

TEST(SpringAxis, RestNeedsBothCloseAndSlow) {
  EXPECT_TRUE((SpringAxis{100, 0.996, 0.04}).at_rest());    // 0.4 px to go at 4 px/s
  EXPECT_FALSE((SpringAxis{100, 0.996, 0.06}).at_rest());   // close but 6 px/s
  EXPECT_FALSE((SpringAxis{100, 0.99, 0}).at_rest());       // still but 1 px to go
  EXPECT_TRUE((SpringAxis{0, 0, 0}).at_rest());             // nothing to move
  SpringAxis resting{0};
  resting.step(effective_spring({}), 0.016);
  EXPECT_EQ(resting.progress, 0);  // a resting axis is not integrated
}

TEST(AxisDistance, LargerOfPositionAndSizeWithWrapAround) {
  EXPECT_EQ(axis_distance_x({0, 0, 100, 100}, {30, 0, 40, 100}), 60);
  EXPECT_EQ(axis_distance_y({0, 0, 100, 100}, {0, -80, 100, 110}), 80);
  // |0 - INT32_MIN| wraps to INT32_MIN; the unchanged width's 0 is the larger.
  EXPECT_EQ(axis_distance_x({kMin, 0, 10, 10}, {0, 0, 10, 10}), 0);
  // With both changes wrapping, the distance is negative and the axis rests at once.
  const double wrapped = axis_distance_x({kMin, 0, kMin, 10}, {0, 0, 0, 10});
  EXPECT_EQ(wrapped, static_cast<double>(kMin));
  EXPECT_TRUE((SpringAxis{wrapped}).at_rest());
}

TEST(RectAt, RoundsHalfAwayFromZeroAndWraps) {
  const PanelRect from{0, 0, 0, 0};
  EXPECT_EQ(rect_at(from, {10, -10, 30, -30}, 0.25, 0.25), (PanelRect{3, -3, 8, -8}));  // 2.5 -> 3, -7.5 -> -8
  EXPECT_EQ(rect_at({10, 20, 30, 40}, {110, 120, 130, 140}, 0, 0), (PanelRect{10, 20, 30, 40}));
  // Across the 32-bit edge the difference wraps, and progress 1 lands exactly on the target.
  const PanelRect edge_from{kMax - 10, kMin + 5, 1, 1};
  const PanelRect edge_to{kMin + 10, kMax - 5, 1, 1};
  EXPECT_EQ(rect_at(edge_from, edge_to, 1, 1), edge_to);
  EXPECT_EQ(rect_at(edge_from, edge_to, 0.5, 0).x, kMin);  // kMax-10 + round(10.5)=11 wraps
}

TEST(SaturateI32, ClampsAndMapsNaNToZero) {
  EXPECT_EQ(saturate_i32(kNaN), 0);
  EXPECT_EQ(saturate_i32(1e12), kMax);
  EXPECT_EQ(saturate_i32(-1e12), kMin);
  EXPECT_EQ(saturate_i32(2147483647.0), kMax);
  EXPECT_EQ(saturate_i32(-2147483648.0), kMin);
  EXPECT_EQ(saturate_i32(kInf), kMax);
  EXPECT_EQ(saturate_i32(-42), -42);
}

}  // namespace
}  // namespace yx::panel
