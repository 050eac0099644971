// The shell commands that are a few lines each: title-bar colours, input level, greeting.
#include "dictation/level.h"
#include "os/titlebar.h"
#include "shell/shell_commands.h"

namespace yx::shell {

Status set_titlebar_colors(platform::AppHandle& app, const std::string& window, std::uint32_t caption,
                           std::uint32_t text) {
  os::NativeWindow* native = app.native_window(window);
  if (!native) return fail("window not found");
  return os::apply_caption_colors(native, caption, text);
}

float current_input_level() {
  // Two lock-free words written by other threads; a level left over from the last recording is not
  // shown once the recording has ended.
  if (!dictation::IS_RECORDING.load(std::memory_order_relaxed)) return 0.0f;
  return dictation::load_input_level();
}

std::string greeting(const std::string& name) {
  return "Hello, " + name + "! You've been greeted from the back end.";
}

}  // namespace yx::shell
