// An application handle for tests: a per-user folder of the test's choosing and a record of the
// events emitted to all windows.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/app_handle.h"

namespace yx::dictation::testing {

class FakeApp : public platform::AppHandle {
 public:
  explicit FakeApp(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}
  FakeApp() = default;  // no per-user folder: the resolver fails

  Result<std::filesystem::path> app_config_dir() const override { return app_data_dir(); }
  Result<std::filesystem::path> app_data_dir() const override {
    if (data_dir_.empty()) return fail("unknown path");
    return data_dir_;
  }
  os::NativeWindow* native_window(std::string_view) const override { return nullptr; }
  Status hide_window(std::string_view) override { return fail("window not found"); }
  void emit_all(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(mu_);
    events_.emplace_back(std::string(event), std::move(payload_json));
  }
  bool post_to_ui(std::function<void()>) override { return false; }

  std::vector<std::pair<std::string, std::string>> events() const {
    std::lock_guard lock(mu_);
    return events_;
  }

 private:
  std::filesystem::path data_dir_;
  mutable std::mutex mu_;
  std::vector<std::pair<std::string, std::string>> events_;
};

}  // namespace yx::dictation::testing
