// Stand-ins for the window system in the panel's logic tests: a window that records what it was
// asked to do, a clock that moves only when a move sleeps, and a launcher that keeps moves for the
// test to run; the application handle is the shared test support's, with a UI queue run by hand.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "os/panel_window.h"
#include "panel/move_launcher.h"
#include "panel/tween.h"
#include "platform/app_handle.h"
#include "support/fake_app.h"

namespace yx::panel::testing {

inline os::NativeWindow* fake_handle() {
  static int token = 0;
  return reinterpret_cast<os::NativeWindow*>(&token);
}

using test::FakeApp;

// Makes `app` the handle the panel's logic tests run against: a window labelled "panel" and a UI
// queue the test runs by hand.
inline void host_panel(FakeApp& app) {
  app.windows["panel"] = fake_handle();
  app.queue_ui_tasks();
}

class ManualClock final : public TweenClock {
 public:
  std::chrono::nanoseconds time{0};
  std::function<void()> on_now;    // runs at every reading, before it is answered
  std::function<void()> on_sleep;  // runs when a move sleeps, before time moves on

  std::chrono::nanoseconds now() override {
    if (on_now) on_now();
    return time;
  }
  void sleep_for(std::chrono::nanoseconds duration) override {
    if (on_sleep) on_sleep();
    time += duration;
  }
  long long ms() const { return std::chrono::duration_cast<std::chrono::milliseconds>(time).count(); }
};

enum class Op { claim_styles, place, move, show, foreground };

struct WindowCall {
  Op op;
  PanelRect rect{};
  bool non_activating = false;
  long long at_ms = 0;
};

class FakePanelWindow final : public os::PanelWindow {
 public:
  PanelRect rect{0, 0, 377, 420};
  bool rect_readable = true;
  std::optional<std::string> place_failure;
  const ManualClock* clock = nullptr;  // stamps calls when set
  std::vector<WindowCall> calls;

  void claim_styles(os::NativeWindow*, bool non_activating) override {
    record({Op::claim_styles, {}, non_activating});
  }
  Status place(os::NativeWindow*, const PanelRect& r) override {
    record({Op::place, r});
    if (place_failure) return fail(*place_failure);
    rect = r;
    return {};
  }
  void move(os::NativeWindow*, const PanelRect& r) override {
    record({Op::move, r});
    rect = r;
  }
  void show_without_activation(os::NativeWindow*) override { record({Op::show}); }
  void bring_to_foreground(os::NativeWindow*) override { record({Op::foreground}); }
  std::optional<PanelRect> outer_rect(os::NativeWindow*) override {
    if (!rect_readable) return std::nullopt;
    return rect;
  }

  std::vector<Op> ops() const {
    std::vector<Op> out;
    for (const auto& c : calls) out.push_back(c.op);
    return out;
  }

 private:
  void record(WindowCall call) {
    if (clock) call.at_ms = clock->ms();
    calls.push_back(call);
  }
};

// Keeps every launched move; the test runs them when it wants.
class KeptMoves final : public MoveLauncher {
 public:
  bool refuse = false;
  std::vector<PanelTween> moves;
  bool launch(const PanelTween& tween) override {
    if (refuse) return false;
    moves.push_back(tween);
    return true;
  }
};

}  // namespace yx::panel::testing
