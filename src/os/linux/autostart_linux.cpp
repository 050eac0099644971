// Launch at login as an XDG autostart entry: $XDG_CONFIG_HOME/autostart/{id}.desktop.
//
// The entry's enabled state ("X-GNOME-Autostart-enabled", "Hidden") stands in for the Windows
// StartupApproved value: enabling writes the entry switched on; a user who switches it off in the
// desktop's startup settings leaves the file with the entry marked off, which reads as disabled.
#include "os/autostart.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "os/file_ops.h"
#include "os/os_error.h"
#include "os/program_file.h"
#include "os/linux/desktop_entry.h"

namespace yx::os {

namespace {

// $XDG_CONFIG_HOME, or ~/.config; a relative XDG_CONFIG_HOME is ignored as the base-directory rules say.
Result<std::string> config_home() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg);
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config";
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
    return std::string(pw->pw_dir) + "/.config";
  return os_failure(ENOENT);
}

Result<std::string> autostart_dir() {
  auto base = config_home();
  if (!base) return base;
  return *base + "/autostart";
}

Result<std::string> entry_path(const AutostartEntry& entry) {
  auto dir = autostart_dir();
  if (!dir) return dir;
  return *dir + "/" + entry.id + ".desktop";
}

}  // namespace

Status autostart_enable(const AutostartEntry& entry) {
  auto dir = autostart_dir();
  if (!dir) return std::move(dir).take_failure();
  auto path = entry_path(entry);
  if (!path) return std::move(path).take_failure();
  auto executable = current_executable();
  if (!executable) return std::move(executable).take_failure();
  if (auto made = create_directories(*dir); !made) return made;
  // Replaced in one step: a crash leaves the old entry or the new one, never half of one.
  const std::string text = autostart_desktop_entry(entry.product_name, executable->string());
  return write_file_atomically(*path, std::as_bytes(std::span(text)), Existing::replace);
}

Status autostart_disable(const AutostartEntry& entry) {
  auto path = entry_path(entry);
  if (!path) return std::move(path).take_failure();
  if (unlink(path->c_str()) != 0) return last_os_failure();
  return {};
}

Result<bool> autostart_is_enabled(const AutostartEntry& entry) {
  auto path = entry_path(entry);
  if (!path) return std::move(path).take_failure();
  std::ifstream in(*path, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  return desktop_entry_switched_on(text);
}

}  // namespace yx::os
