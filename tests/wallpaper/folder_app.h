// An application handle whose per-user folder is a given path (or unknown), for driving the
// wallpaper bodies outside the running program. It has no windows and no event loop.
#pragma once

#include <filesystem>
#include <optional>
#include <utility>

#include "platform/app_handle.h"

namespace yx::wallpaper::test_support {

class FolderApp : public platform::AppHandle {
 public:
  // `dir` is the per-user folder; std::nullopt makes both folder lookups fail with "unknown path".
  explicit FolderApp(std::optional<std::filesystem::path> dir) : dir_(std::move(dir)) {}

  Result<std::filesystem::path> app_config_dir() const override { return app_data_dir(); }
  Result<std::filesystem::path> app_data_dir() const override {
    if (!dir_) return fail("unknown path");
    return *dir_;
  }
  os::NativeWindow* native_window(std::string_view) const override { return nullptr; }
  Status hide_window(std::string_view) override { return fail("window not found"); }
  void emit_all(std::string_view, std::string) override {}
  bool post_to_ui(std::function<void()>) override { return false; }

 private:
  std::optional<std::filesystem::path> dir_;
};

}  // namespace yx::wallpaper::test_support
