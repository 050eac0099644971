/*
 * Fills a CommandBodies table that joins command slots to the shell, panel, backup, dictation and
 * wallpaper code. Where a function fits its slot it is assigned directly; elsewhere a small lambda
 * adapts its arguments or result. Nothing runs while the table is built: the work happens when a
 * stored body is called, and the lambdas capture nothing, so the returned table does not depend on
 * this call.
 */
#include "shell/production_bodies.h"

#include "backup/backup.h"
#include "dictation/dictation.h"
#include "panel/panel.h"
#include "shell/shell_commands.h"
#include "wallpaper/wallpaper.h"

namespace yx::shell {

CommandBodies production_bodies() {
  CommandBodies b;

  // The shell's own commands.
  b.greet = [](const std::string& name) -> Result<std::string> { return greeting(name); };
  b.set_api_key = store_api_key;
  b.get_api_key = read_api_key;
  // The declared return type makes the level a Result<float>, as the lambdas for the button state
  // and microphone check do with Result<bool>.
  b.dictation_level = []() -> Result<float> { return current_input_level(); };
  b.autostart_enable = enable_launch_at_login;
  b.autostart_disable = disable_launch_at_login;
  b.autostart_is_enabled = launch_at_login_enabled;
  b.set_titlebar_colors = set_titlebar_colors;

  // Panel control.
  b.panel_hide = panel::hide_panel;
  b.panel_claim = panel::claim_panel;
  b.panel_place = panel::set_panel_rect;
  b.panel_glance = panel::glance_panel;
  b.panel_release = panel::release_panel;
  b.panel_work_area = panel::cursor_work_area;
  b.panel_place_stop = panel::stop_panel_tween;
  b.panel_place_tween = panel::start_panel_tween;
  b.panel_should_show = panel::user_accepts_notifications;
  b.panel_button_down = []() -> Result<bool> { return panel::primary_button_down(); };

  // Database backup.
  b.backup_database = [](AppHandle& app, std::uint32_t version) { return backup::backup_for_version(app, version); };
  b.backup_database_labeled = [](AppHandle& app, const std::string& label) {
    return backup::backup_with_label(app, label);
  };

  // Dictation.
  b.dictation_start = dictation::start_dictation;
  b.dictation_stop = dictation::stop_and_transcribe;
  // Answers success whatever state dictation was in: the empty Status is returned unconditionally
  // once cancel_dictation comes back.
  b.dictation_cancel = [](AppHandle& app) -> Status {
    dictation::cancel_dictation(app);
    return {};
  };
  b.dictation_available = []() -> Result<bool> { return dictation::microphone_available(); };
  b.dictation_models = dictation::list_models;
  b.dictation_install_model = [](AppHandle& app, const std::string& id) { return dictation::install_model(app, id); };

  // Desktop wallpaper.
  b.save_wallpaper_png = [](AppHandle& app, std::vector<std::uint8_t> png) {
    return wallpaper::save_overlay_png(app, png);
  };
  b.apply_wallpaper_overlay = [](AppHandle& app) { return wallpaper::apply_overlay(app); };
  // The optional path arrives by value, so it can be moved on without a copy; no value is passed
  // on as no value.
  b.restore_original_wallpaper = [](AppHandle& app, std::optional<std::string> legacy_path) {
    return wallpaper::restore_wallpaper(app, std::move(legacy_path));
  };
  b.get_current_wallpaper = wallpaper::read_desktop_wallpaper;

  return b;
}

}  // namespace yx::shell
