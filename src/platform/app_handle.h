// The application handle that the command bridge hands to every command body.
//
// Bodies reach the platform only through this interface: the per-user folder, the windows by label,
// the event bus, the UI thread and the SQL service's open databases. Tests give bodies a fake; the running program gives them the
// platform's application (platform/application.h).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "os/native_window.h"

namespace yx::platform {

class DatabaseFiles;

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // The per-user application folder (configuration and data are one folder). Not created here.
  // Fails with "unknown path" when the user's data folder cannot be determined.
  virtual Result<std::filesystem::path> app_config_dir() const = 0;
  virtual Result<std::filesystem::path> app_data_dir() const = 0;

  // The native handle of the window with this label, or nullptr when no such window exists.
  // UI thread only.
  virtual os::NativeWindow* native_window(std::string_view label) const = 0;

  // Hides the window with this label. Fails with "window not found" when it does not exist.
  // UI thread only.
  virtual Status hide_window(std::string_view label) = 0;

  // Emits a named event with a JSON payload (serialised text) to every window. Any thread;
  // delivered in emission order; a window with no listener for it drops it.
  virtual void emit_all(std::string_view event, std::string payload_json) = 0;

  // Runs `task` on the UI thread, after every task posted before it. Any thread. Returns false,
  // dropping the task, once the event loop is gone.
  virtual bool post_to_ui(std::function<void()> task) = 0;

  // The SQL service's open databases (platform/database_files.h), or nullptr when no SQL service
  // runs (a build without one; tests). Any thread.
  virtual DatabaseFiles* database_files() const { return nullptr; }
};

}  // namespace yx::platform
