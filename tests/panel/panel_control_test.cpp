// The panel command bodies over a recording window, a UI queue run by hand and moves run tick by
// tick on the test thread.
#include "panel/panel_control.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "panel_fakes.h"

namespace yx::panel {
namespace {

using testing::FakeApp;
using testing::host_panel;
using testing::FakePanelWindow;
using testing::KeptMoves;
using testing::ManualClock;
using testing::Op;

constexpr PanelRect kHome{0, 0, 377, 420};
constexpr PanelRect kAway{100, 50, 377, 420};
constexpr PanelRect kElsewhere{400, 300, 300, 200};

class PanelCommands : public ::testing::Test {
 protected:
  PlacementState state;
  FakeApp app;
  FakePanelWindow window;
  KeptMoves moves;
  ManualClock clock;
  PanelControl control{state, window, moves};

  void SetUp() override {
    host_panel(app);
    window.rect = kHome;
  }

  // Runs kept move `i` to its end (or until it notices it is stale), applying frames after every
  // tick unless told otherwise.
  void run_move(std::size_t i, bool apply_frames = true) {
    if (apply_frames) clock.on_sleep = [this, previous = clock.on_sleep] {
      if (previous) previous();
      app.run_ui();
    };
    const PanelTween tween = moves.moves.at(i);  // a command run by a hook may add moves
    run_panel_tween(tween, TweenEnv{&state, &window, &clock});
  }
};

TEST_F(PanelCommands, ModeAndVisibilityCommands) {
  ASSERT_TRUE(control.glance(app));
  ASSERT_TRUE(control.glance(app));
  ASSERT_TRUE(control.release(app));
  ASSERT_TRUE(control.claim(app));
  EXPECT_EQ(window.ops(), (std::vector<Op>{Op::claim_styles, Op::show, Op::claim_styles, Op::show,
                                           Op::claim_styles, Op::claim_styles, Op::foreground}));
  EXPECT_TRUE(window.calls[0].non_activating);
  EXPECT_TRUE(window.calls[4].non_activating);
  EXPECT_FALSE(window.calls[5].non_activating);  // claim makes it activatable

  ASSERT_TRUE(control.hide(app));
  EXPECT_EQ(app.hidden, (std::vector<std::string>{"panel"}));
  app.on_hide = [](std::string_view) -> Status { return fail("window not found"); };
  EXPECT_EQ(control.hide(app).error(), "window not found");
}

TEST_F(PanelCommands, EveryBodyAnswersNoPanelWindowWhenItIsMissing) {
  app.windows.erase("panel");
  EXPECT_EQ(control.hide(app).error(), "no panel window");
  EXPECT_EQ(control.glance(app).error(), "no panel window");
  EXPECT_EQ(control.release(app).error(), "no panel window");
  EXPECT_EQ(control.claim(app).error(), "no panel window");
  EXPECT_TRUE(window.calls.empty());
  EXPECT_TRUE(app.hidden.empty());
}

TEST_F(PanelCommands, PlaceAdvancesTheGenerationEvenWithoutAWindow) {
  state.store_target(kAway);
  app.windows.erase("panel");
  EXPECT_EQ(control.place(app, kElsewhere).error(), "no panel window");
  EXPECT_EQ(state.generation(), 1u);
  EXPECT_FALSE(state.target().has_value());

  app.windows["panel"] = testing::fake_handle();
  ASSERT_TRUE(control.place(app, {5, 6, 0, -3}));  // sizes pass unchanged
  EXPECT_EQ(window.rect, (PanelRect{5, 6, 0, -3}));
  window.place_failure = "placement refused";
  EXPECT_EQ(control.place(app, kAway).error(), "placement refused");
  EXPECT_EQ(state.generation(), 3u);
}

TEST_F(PanelCommands, TweenWithoutAWindowChangesNothing) {
  state.store_target(kAway);
  app.windows.erase("panel");
  EXPECT_EQ(control.place_tween(app, kElsewhere, {}, {}, false).error(), "no panel window");
  EXPECT_EQ(state.generation(), 0u);
  EXPECT_EQ(state.target(), kAway);
}

TEST_F(PanelCommands, TweenPlacesAtOnceWithoutAThread) {
  struct Case {
    const char* name;
    bool immediate, readable, refuse_thread;
    PanelRect target;
  };
  const Case cases[] = {
      {"immediate", true, true, false, kAway},
      {"already there", false, true, false, kHome},
      {"rectangle unreadable", false, false, false, kAway},
      {"no thread", false, true, true, kAway},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.calls.clear();
    window.rect = kHome;
    window.rect_readable = c.readable;
    moves.refuse = c.refuse_thread;
    state.store_target(kElsewhere);  // left over from an earlier move
    const auto before = state.generation();
    ASSERT_TRUE(control.place_tween(app, c.target, {}, {}, c.immediate));
    EXPECT_TRUE(moves.moves.empty());
    EXPECT_EQ(state.generation(), before + 1);
    EXPECT_FALSE(state.target().has_value());
    ASSERT_EQ(window.ops(), std::vector<Op>{Op::place});  // the full placement, even when already there
    EXPECT_EQ(window.rect, c.target);
  }
  window.place_failure = "placement refused";
  EXPECT_EQ(control.place_tween(app, kAway, {}, {}, true).error(), "placement refused");
}

TEST_F(PanelCommands, TweenAnswersBeforeAnyFrameAndEndsAtItsTarget) {
  ASSERT_TRUE(control.place_tween(app, kAway, {1, 300, 30}, {}, false));
  ASSERT_EQ(moves.moves.size(), 1u);
  EXPECT_TRUE(window.calls.empty());
  EXPECT_EQ(state.target(), kAway);
  const PanelTween& tween = moves.moves[0];
  EXPECT_EQ(tween.from, kHome);
  EXPECT_EQ(tween.to, kAway);
  EXPECT_EQ(tween.generation, state.generation());
  EXPECT_EQ(tween.sx.tension, 300);  // the page's numbers reach the move unchanged

  run_move(0);
  app.run_ui();
  EXPECT_EQ(window.rect, kAway);
  EXPECT_EQ(window.calls.front().op, Op::place);
  EXPECT_EQ(window.calls.back().op, Op::place);
  EXPECT_FALSE(state.target().has_value());
}

TEST_F(PanelCommands, SecondTweenEndsTheFirstAndStartsWhereItLeftTheWindow) {
  ASSERT_TRUE(control.place_tween(app, kAway, {}, {}, false));
  int sleeps = 0;
  PanelRect left_at{};
  clock.on_sleep = [&] {
    if (++sleeps == 4) {
      app.run_ui();
      left_at = window.rect;
      ASSERT_TRUE(control.place_tween(app, kElsewhere, {}, {}, false));
    }
  };
  run_move(0, /*apply_frames=*/false);
  EXPECT_EQ(sleeps, 4);  // the first move noticed at its next tick
  ASSERT_EQ(moves.moves.size(), 2u);
  EXPECT_EQ(moves.moves[1].from, left_at);
  EXPECT_NE(left_at, kHome);

  const auto calls_before = window.calls.size();
  app.run_ui();  // nothing of the first move is left to apply
  EXPECT_EQ(window.calls.size(), calls_before);

  clock.on_sleep = nullptr;
  run_move(1);
  app.run_ui();
  EXPECT_EQ(window.rect, kElsewhere);
  EXPECT_FALSE(state.target().has_value());
}

TEST_F(PanelCommands, PlaceDuringAMoveWinsOverQueuedAndLaterFrames) {
  ASSERT_TRUE(control.place_tween(app, kAway, {}, {}, false));
  int sleeps = 0;
  clock.on_sleep = [&] {
    // Frames pile up unapplied, as when the UI thread is busy; the place arrives after tick 5.
    if (++sleeps == 5) {
      ASSERT_TRUE(control.place(app, kElsewhere));
    }
  };
  run_move(0, /*apply_frames=*/false);
  EXPECT_EQ(app.queued(), 5u);
  app.run_ui();
  ASSERT_EQ(window.ops(), std::vector<Op>{Op::place});
  EXPECT_EQ(window.rect, kElsewhere);
  // The forgotten target is not jumped back to.
  window.calls.clear();
  ASSERT_TRUE(control.place_stop(app));
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(PanelCommands, StopDuringAMoveJumpsToItsTarget) {
  ASSERT_TRUE(control.place_tween(app, kAway, {}, {}, false));
  int sleeps = 0;
  clock.on_sleep = [&] {
    app.run_ui();
    if (++sleeps == 3) {
      window.calls.clear();
      ASSERT_TRUE(control.place_stop(app));
    }
  };
  run_move(0, /*apply_frames=*/false);
  app.run_ui();
  ASSERT_EQ(window.ops(), std::vector<Op>{Op::place});
  EXPECT_EQ(window.rect, kAway);
  EXPECT_FALSE(state.target().has_value());
}

TEST_F(PanelCommands, StopWithoutAMoveTouchesNoWindowAndNeverFails) {
  app.windows.erase("panel");
  const auto before = state.generation();
  ASSERT_TRUE(control.place_stop(app));
  EXPECT_EQ(state.generation(), before + 1);
  EXPECT_TRUE(window.calls.empty());

  // With a move's target recorded, a missing window and a refused placement are answered.
  state.store_target(kAway);
  EXPECT_EQ(control.place_stop(app).error(), "no panel window");
  EXPECT_FALSE(state.target().has_value());
  app.windows["panel"] = testing::fake_handle();
  state.store_target(kAway);
  window.place_failure = "placement refused";
  EXPECT_EQ(control.place_stop(app).error(), "placement refused");
}

TEST_F(PanelCommands, FinishingMoveKeepsTheTargetOfANewerMove) {
  // A move whose axes wrap around is final at its first tick. The newer move starts between that
  // tick's generation check and its clean-up (the clock reading in between).
  const auto min = std::numeric_limits<std::int32_t>::min();
  window.rect = {min, 0, min, 10};
  ASSERT_TRUE(control.place_tween(app, {0, 0, 0, 10}, {}, {}, false));
  int readings = 0;
  clock.on_now = [&] {
    if (++readings == 2) {
      ASSERT_TRUE(control.place_tween(app, kElsewhere, {}, {}, false));
    }
  };
  run_move(0);
  app.run_ui();
  ASSERT_EQ(moves.moves.size(), 2u);
  EXPECT_EQ(state.target(), kElsewhere);
  EXPECT_TRUE(window.calls.empty());  // the finished move's final frame came too late
}

TEST(ThreadMoveLauncher, RunsAMoveOnItsOwnThread) {
  PlacementState state;
  FakeApp app;
  host_panel(app);
  FakePanelWindow window;
  ThreadMoveLauncher launcher(state, window);
  PanelControl control(state, window, launcher);
  window.rect = kHome;
  ASSERT_TRUE(control.place_tween(app, kAway, {}, {}, false));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (window.rect != kAway && std::chrono::steady_clock::now() < deadline) {
    app.run_ui();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(window.rect, kAway);
  EXPECT_EQ(window.calls.back().op, Op::place);
  // The thread clears the target right after posting the final frame.
  while (state.target().has_value() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(state.target().has_value());
}

}  // namespace
}  // namespace yx::panel
