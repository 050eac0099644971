// A move's thread body against a manual clock: exactly which frames it posts, when, and which of
// them the UI thread applies.
#include "panel/tween.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "panel_fakes.h"

namespace yx::panel {
namespace {

using testing::FakeApp;
using testing::host_panel;
using testing::FakePanelWindow;
using testing::ManualClock;
using testing::Op;

struct Frame {
  long long at_ms;
  PanelRect rect;
  bool full;
};

// Runs one move to its end on the test thread, applying every posted frame before the clock moves
// on, and answers the frames as the window received them.
class MoveRun : public ::testing::Test {
 protected:
  PlacementState state;
  FakeApp app;
  FakePanelWindow window;
  ManualClock clock;

  MoveRun() { host_panel(app); }

  std::vector<Frame> run(PanelRect from, PanelRect to, Spring sx, Spring sy = {}) {
    window.rect = from;
    window.clock = &clock;
    clock.on_sleep = [this] { app.run_ui(); };
    PanelTween tween{&app, sx, sy, state.advance(), testing::fake_handle(), from, to};
    state.store_target(to);
    run_panel_tween(tween, TweenEnv{&state, &window, &clock});
    app.run_ui();
    std::vector<Frame> frames;
    for (const auto& call : window.calls) frames.push_back({call.at_ms, call.rect, call.op == Op::place});
    return frames;
  }
};

TEST_F(MoveRun, HundredPixelMoveWithDefaultSprings) {
  const PanelRect from{0, 0, 377, 420};
  auto frames = run(from, {100, 0, 377, 420}, {});

  const std::vector<std::pair<long long, int>> expected = {
      {0, 0},     {16, 4},    {32, 11},   {48, 19},   {64, 27},   {80, 35},   {96, 42},   {112, 49},
      {128, 55},  {144, 61},  {160, 66},  {176, 70},  {192, 74},  {208, 77},  {224, 80},  {240, 83},
      {256, 85},  {272, 87},  {288, 89},  {304, 90},  {320, 92},  {336, 93},  {352, 94},  {368, 95},
      {400, 96},  {432, 97},  {464, 98},  {512, 99},  {640, 100}};
  ASSERT_EQ(frames.size(), expected.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frames[i].at_ms, expected[i].first);
    EXPECT_EQ(frames[i].rect.x, expected[i].second);
    // Only x changes: the Y axis rests from the start, and the width never changes.
    EXPECT_EQ(frames[i].rect.y, 0);
    EXPECT_EQ(frames[i].rect.w, 377);
    EXPECT_EQ(frames[i].rect.h, 420);
    // The first frame (still at `from`) and the final one get the full placement.
    EXPECT_EQ(frames[i].full, i == 0 || i + 1 == frames.size());
  }
  EXPECT_FALSE(state.target().has_value());  // the final tick forgets the finished move's target
}

TEST_F(MoveRun, SlowSpringJumpsTheLastPixelsAtTheTimeLimit) {
  auto frames = run({0, 0, 377, 420}, {100, 0, 377, 420}, {1, 170, 60});
  ASSERT_GE(frames.size(), 2u);
  const Frame& last = frames.back();
  const Frame& before = frames[frames.size() - 2];
  EXPECT_EQ(last.at_ms, 1200);
  EXPECT_TRUE(last.full);
  EXPECT_EQ(last.rect.x, 100);
  EXPECT_EQ(before.rect.x, 97);  // about 3 px short when time runs out
  EXPECT_FALSE(before.full);
}

TEST_F(MoveRun, BothAxesWithTheirOwnSprings) {
  // A stiff X spring arrives well before a soft Y spring; each field follows its own axis.
  auto frames = run({0, 0, 300, 300}, {200, 100, 400, 500}, {1, 600, 50}, {2, 100, 30});
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames.back().rect, (PanelRect{200, 100, 400, 500}));
  bool x_done_while_y_moving = false;
  for (const auto& f : frames) {
    // x covers 200 px and w 100 px on the same progress; y 100 px and h 200 px on the other.
    EXPECT_LE(std::abs(2 * (f.rect.w - 300) - f.rect.x), 1);
    EXPECT_LE(std::abs((f.rect.h - 300) - 2 * f.rect.y), 1);
    if (f.rect.x == 200 && f.rect.y < 100) x_done_while_y_moving = true;
    EXPECT_LE(f.rect.x, 200);
    EXPECT_LE(f.rect.y, 100);
  }
  EXPECT_TRUE(x_done_while_y_moving);
}

TEST_F(MoveRun, WrappedAxisDistanceEndsAtTheFirstTick) {
  const auto min = std::numeric_limits<std::int32_t>::min();
  auto frames = run({min, 0, min, 10}, {0, 0, 0, 10}, {});
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].at_ms, 0);
  EXPECT_TRUE(frames[0].full);
  EXPECT_EQ(frames[0].rect, (PanelRect{0, 0, 0, 10}));
}

TEST_F(MoveRun, LateTicksAreCappedAtThirtyTwoMilliseconds) {
  // Ticks 100 ms apart integrate as if 32 ms had passed, so the spring is not flung forward; the
  // move still ends at the time limit with a jump.
  window.rect = {0, 0, 377, 420};
  window.clock = &clock;
  clock.on_sleep = [this] {
    app.run_ui();
    clock.time += std::chrono::milliseconds(84);
  };
  PanelTween tween{&app, {}, {}, state.advance(), testing::fake_handle(), window.rect, {100, 0, 377, 420}};
  run_panel_tween(tween, TweenEnv{&state, &window, &clock});
  app.run_ui();
  ASSERT_GE(window.calls.size(), 3u);
  // Second tick: one capped 32 ms step from rest gives v = 5.44, p = 0.17408 -> 17 px.
  EXPECT_EQ(window.calls[1].at_ms, 100);
  EXPECT_EQ(window.calls[1].rect.x, 17);
  EXPECT_EQ(window.calls.back().rect.x, 100);
  EXPECT_LE(window.calls.back().at_ms, 1300);
}

TEST_F(MoveRun, StaleMoveStopsAtItsNextTickWithoutTouchingTheTarget) {
  window.clock = &clock;
  int sleeps = 0;
  clock.on_sleep = [&] {
    if (++sleeps == 3) {
      state.advance();  // a newer placement
      state.store_target({5, 5, 5, 5});
    }
  };
  PanelTween tween{&app, {}, {}, state.advance(), testing::fake_handle(), {0, 0, 377, 420}, {100, 0, 377, 420}};
  run_panel_tween(tween, TweenEnv{&state, &window, &clock});
  EXPECT_EQ(app.queued(), 3u);  // ticks at 0, 16 and 32 ms posted; none after
  EXPECT_EQ(app.run_ui(), 3);
  EXPECT_TRUE(window.calls.empty());  // queued frames of a stale move are dropped
  EXPECT_EQ(state.target(), (PanelRect{5, 5, 5, 5}));
}

TEST(ApplyPanelPosition, FullFramesPlaceAndOthersMove) {
  PlacementState state;
  FakePanelWindow window;
  const auto generation = state.advance();
  apply_panel_position(state, window, {generation, testing::fake_handle(), {1, 2, 3, 4}, true});
  apply_panel_position(state, window, {generation, testing::fake_handle(), {5, 6, 7, 8}, false});
  apply_panel_position(state, window, {generation - 1, testing::fake_handle(), {9, 9, 9, 9}, true});
  window.place_failure = "refused";
  apply_panel_position(state, window, {generation, testing::fake_handle(), {1, 1, 1, 1}, true});  // ignored failure
  ASSERT_EQ(window.calls.size(), 3u);
  EXPECT_EQ(window.calls[0].op, Op::place);
  EXPECT_EQ(window.calls[0].rect, (PanelRect{1, 2, 3, 4}));
  EXPECT_EQ(window.calls[1].op, Op::move);
  EXPECT_EQ(window.calls[1].rect, (PanelRect{5, 6, 7, 8}));
  EXPECT_EQ(window.calls[2].op, Op::place);
}

}  // namespace
}  // namespace yx::panel
