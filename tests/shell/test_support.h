// Test doubles for command tests: an application handle with a window table and a responder that
// records its one answer and the thread it came from.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/app_handle.h"
#include "platform/command.h"

namespace yx::test {

class FakeApp : public platform::AppHandle {
 public:
  std::map<std::string, os::NativeWindow*, std::less<>> windows;

  Result<std::filesystem::path> app_config_dir() const override { return std::filesystem::path("/nonexistent"); }
  Result<std::filesystem::path> app_data_dir() const override { return std::filesystem::path("/nonexistent"); }
  os::NativeWindow* native_window(std::string_view label) const override {
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second;
  }
  Status hide_window(std::string_view) override { return fail("window not found"); }
  void emit_all(std::string_view, std::string) override {}
  bool post_to_ui(std::function<void()>) override { return false; }
};

struct Answer {
  bool resolved = false;  // else rejected
  std::string text;       // the JSON value, or the rejection text
  std::thread::id thread;
  int count = 0;
};

class RecordingResponder : public platform::Responder {
 public:
  void resolve(std::string json) override { record(true, std::move(json)); }
  void reject(std::string text) override { record(false, std::move(text)); }

  // The answer, waiting up to 10 s for one from another thread.
  std::optional<Answer> wait() {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, std::chrono::seconds(10), [&] { return answer_.count > 0; });
    if (answer_.count == 0) return std::nullopt;
    return answer_;
  }
  // The answer if one was given already.
  std::optional<Answer> now() {
    std::lock_guard lock(mu_);
    if (answer_.count == 0) return std::nullopt;
    return answer_;
  }

 private:
  void record(bool resolved, std::string text) {
    std::lock_guard lock(mu_);
    answer_.resolved = resolved;
    answer_.text = std::move(text);
    answer_.thread = std::this_thread::get_id();
    ++answer_.count;
    cv_.notify_all();
  }
  std::mutex mu_;
  std::condition_variable cv_;
  Answer answer_;
};

}  // namespace yx::test
