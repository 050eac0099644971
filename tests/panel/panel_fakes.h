// Stand-ins for the platform and the window system in the panel's logic tests: an application
// handle with a UI queue run by hand, a window that records what it was asked to do, a clock that
// moves only when a move sleeps, and a launcher that keeps moves for the test to run.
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

namespace yx::panel::testing {

inline os::NativeWindow* fake_handle() {
  static int token = 0;
  return reinterpret_cast<os::NativeWindow*>(&token);
}

class FakeApp final : public platform::AppHandle {
 public:
  bool has_panel = true;
  std::optional<std::string> hide_failure;
  std::vector<std::string> hidden;

  Result<std::filesystem::path> app_config_dir() const override { return fail("unknown path"); }
  Result<std::filesystem::path> app_data_dir() const override { return fail("unknown path"); }
  os::NativeWindow* native_window(std::string_view label) const override {
    return has_panel && label == "panel" ? fake_handle() : nullptr;
  }
  Status hide_window(std::string_view label) override {
    if (hide_failure) return fail(*hide_failure);
    hidden.emplace_back(label);
    return {};
  }
  void emit_all(std::string_view, std::string) override {}
  bool post_to_ui(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    return true;
  }

  // Runs every queued task in posting order; answers how many ran.
  int run_ui() {
    int ran = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return ran;
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      task();
      ++ran;
    }
  }
  std::size_t queued() {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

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
