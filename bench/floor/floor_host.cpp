// The floor host: the program's platform with the least on it. One window (the main window's
// settings) whose web view shows a blank page served from the program's scheme; the page shows the
// window and paints. No plug-in services, no database, no tray, no program commands. It starts the
// way the program does (the same renderer choice, start-up marks and automation switch), so that
// the program's figures can be printed beside it.
#include <cstdio>
#include <string_view>

#include "config/app_config.h"
#include "platform/application.h"
#include "platform/startup_marks.h"
#include "platform/web_renderer.h"

namespace {

using namespace yx;

// Only the platform's own commands are registered here: keep their grants, for the one window.
bool is_platform_command(std::string_view name) {
  for (std::string_view prefix : {"plugin:window|", "plugin:event|", "plugin:webview|", "plugin:app|",
                                  "plugin:resources|"})
    if (name.starts_with(prefix)) return true;
  return false;
}

int fatal(const std::string& text) {
  std::fprintf(stderr, "yx_floor_host: %s\n", text.c_str());
  return 101;
}

}  // namespace

int main() {
  platform::mark_startup(platform::StartupMark::libraries_loaded);
  platform::use_shared_memory_web_rendering();

  auto context = config::generate_context(platform::embedded_asset_table());
  if (!context) return fatal(context.error());
  auto& cfg = context->config;
  platform::WindowConfig window = cfg.windows.front();  // the main window
  cfg.windows = {window};
  std::map<std::string, std::vector<std::string>, std::less<>> grants;
  for (const auto& [command, windows] : cfg.command_grants)
    if (is_platform_command(command)) grants[command] = {window.label};
  cfg.command_grants = std::move(grants);

  auto app = platform::Builder().build(std::move(*context));
  if (!app) return fatal(app.error());
  (*app).release()->run();
}
