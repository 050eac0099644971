#include "shell/production_bodies.h"

#include "shell/shell_commands.h"

namespace yx::shell {

namespace {

// A body of a subsystem this build does not contain yet: an honest failure, never a pretend success.
template <class R, class... A>
std::function<R(A...)> unavailable(const char* command, std::function<R(A...)>*) {
  return [command](A...) -> R { return not_available(command); };
}

#define UNAVAILABLE(field) b.field = unavailable(#field, &b.field)

}  // namespace

CommandBodies production_bodies() {
  CommandBodies b;

  // The shell's own commands.
  b.greet = [](const std::string& name) -> Result<std::string> { return greeting(name); };
  b.set_api_key = store_api_key;
  b.get_api_key = read_api_key;
  b.dictation_level = []() -> Result<float> { return current_input_level(); };
  b.autostart_enable = enable_launch_at_login;
  b.autostart_disable = disable_launch_at_login;
  b.autostart_is_enabled = launch_at_login_enabled;
  b.set_titlebar_colors = set_titlebar_colors;

  // Panel control (panel_claim and panel_button_down included: they work on the panel's window and
  // pointer state, which the panel subsystem owns).
  UNAVAILABLE(panel_hide);
  UNAVAILABLE(panel_claim);
  UNAVAILABLE(panel_place);
  UNAVAILABLE(panel_glance);
  UNAVAILABLE(panel_release);
  UNAVAILABLE(panel_work_area);
  UNAVAILABLE(panel_place_stop);
  UNAVAILABLE(panel_place_tween);
  UNAVAILABLE(panel_should_show);
  UNAVAILABLE(panel_button_down);

  // Database backup.
  UNAVAILABLE(backup_database);
  UNAVAILABLE(backup_database_labeled);

  // Dictation.
  UNAVAILABLE(dictation_start);
  UNAVAILABLE(dictation_stop);
  UNAVAILABLE(dictation_cancel);
  UNAVAILABLE(dictation_available);
  UNAVAILABLE(dictation_models);
  UNAVAILABLE(dictation_install_model);

  // Desktop wallpaper.
  UNAVAILABLE(save_wallpaper_png);
  UNAVAILABLE(apply_wallpaper_overlay);
  UNAVAILABLE(restore_original_wallpaper);
  UNAVAILABLE(get_current_wallpaper);

  return b;
}

#undef UNAVAILABLE

}  // namespace yx::shell
