// The bodies the command dispatcher calls: one function per command.
//
// Each body gets the typed arguments the dispatcher read for it (in the order of the command table)
// and answers a value or its plain failure text, which the page receives unchanged. Bodies that take
// an `AppHandle&` get the application handle of the calling page; `set_titlebar_colors` also gets
// the calling window's label.
//
// UI bodies run on the UI thread; pool bodies on a worker thread; the four dictation session bodies
// (start, stop, cancel, available) on a blocking thread. A body must not throw.
//
// A body left empty answers "{command} is not available in this build".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/app_handle.h"
#include "shell/command_types.h"

namespace yx::shell {

using platform::AppHandle;

struct CommandBodies {
  // Shell commands.
  std::function<Result<std::string>(const std::string& name)> greet;
  std::function<Status(const std::string& key)> set_api_key;
  std::function<Result<std::string>()> get_api_key;
  std::function<Result<float>()> dictation_level;
  std::function<Status(AppHandle&)> autostart_enable;
  std::function<Status(AppHandle&)> autostart_disable;
  std::function<Result<bool>(AppHandle&)> autostart_is_enabled;
  std::function<Status(AppHandle&, const std::string& window, std::uint32_t caption, std::uint32_t text)>
      set_titlebar_colors;

  // Panel control.
  std::function<Status(AppHandle&)> panel_hide;
  std::function<Status(AppHandle&)> panel_claim;
  std::function<Status(AppHandle&, PanelRect)> panel_place;
  std::function<Status(AppHandle&)> panel_glance;
  std::function<Status(AppHandle&)> panel_release;
  std::function<Result<PanelRect>()> panel_work_area;
  std::function<Status(AppHandle&)> panel_place_stop;
  std::function<Status(AppHandle&, PanelRect, Spring sx, Spring sy, bool immediate)> panel_place_tween;
  std::function<Result<bool>()> panel_should_show;
  std::function<Result<bool>()> panel_button_down;

  // Database backup. A path text, or no value when no backup was needed.
  std::function<Result<std::optional<std::string>>(AppHandle&, std::uint32_t target_version)> backup_database;
  std::function<Result<std::optional<std::string>>(AppHandle&, const std::string& label)> backup_database_labeled;

  // Dictation.
  std::function<Status(AppHandle&, std::optional<std::string> language)> dictation_start;
  std::function<Result<DictationResult>(AppHandle&)> dictation_stop;
  std::function<Status(AppHandle&)> dictation_cancel;
  std::function<Result<bool>()> dictation_available;
  std::function<Result<std::vector<ModelEntry>>(AppHandle&)> dictation_models;
  std::function<Status(AppHandle&, const std::string& id)> dictation_install_model;

  // Desktop wallpaper.
  std::function<Status(AppHandle&, std::vector<std::uint8_t> png)> save_wallpaper_png;
  std::function<Status(AppHandle&)> apply_wallpaper_overlay;
  std::function<Status(AppHandle&, std::optional<std::string> legacy_path)> restore_original_wallpaper;
  std::function<Result<std::string>()> get_current_wallpaper;
};

// The failure of a body that this build does not have: "{command} is not available in this build".
Failure not_available(std::string_view command);

}  // namespace yx::shell
