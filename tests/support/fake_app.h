// The application handle of tests and benchmarks, configured by its fields instead of one subclass
// per suite:
//   config_dir, data_dir   the per-user folders; unset answers "unknown path"
//   windows                native handles by label
//   on_hide                what hiding a window does; by default a window of `windows` is recorded
//                          in `hidden`, any other label answers "window not found"
//   post                   how a task reaches "the UI thread": refused by default (the event loop is
//                          gone); `queue_ui_tasks()` keeps tasks for `run_ui`; any other function
//                          (a GLib idle source, a timed wrapper) can take its place
//   databases              the SQL service's open databases; none by default
// Events emitted to all windows are recorded.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/app_handle.h"

namespace yx::test {

class FakeApp : public platform::AppHandle {
 public:
  FakeApp() = default;
  // One per-user folder for configuration and data, as the program has; none when `dir` is unset.
  explicit FakeApp(std::optional<std::filesystem::path> dir) : config_dir(dir), data_dir(std::move(dir)) {}

  std::optional<std::filesystem::path> config_dir;
  std::optional<std::filesystem::path> data_dir;
  std::map<std::string, os::NativeWindow*, std::less<>> windows;
  std::function<Status(std::string_view label)> on_hide;
  std::vector<std::string> hidden;
  std::function<bool(std::function<void()>)> post;
  platform::DatabaseFiles* databases = nullptr;

  Result<std::filesystem::path> app_config_dir() const override { return folder(config_dir); }
  Result<std::filesystem::path> app_data_dir() const override { return folder(data_dir); }

  os::NativeWindow* native_window(std::string_view label) const override {
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second;
  }

  Status hide_window(std::string_view label) override {
    if (on_hide) return on_hide(label);
    if (!windows.count(label)) return fail("window not found");
    hidden.emplace_back(label);
    return {};
  }

  void emit_all(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(event), std::move(payload_json));
  }

  bool post_to_ui(std::function<void()> task) override { return post ? post(std::move(task)) : false; }

  platform::DatabaseFiles* database_files() const override { return databases; }

  // From now on posted tasks wait in a queue until `run_ui` runs them.
  void queue_ui_tasks() {
    post = [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(task));
      return true;
    };
  }

  // Runs every queued task in posting order, those posted meanwhile included; answers how many ran.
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

  // The events emitted so far: (name, payload JSON).
  std::vector<std::pair<std::string, std::string>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  static Result<std::filesystem::path> folder(const std::optional<std::filesystem::path>& dir) {
    if (!dir) return fail("unknown path");
    return *dir;
  }

  mutable std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::pair<std::string, std::string>> events_;
};

}  // namespace yx::test
