// Launch at login as an XDG autostart entry: $XDG_CONFIG_HOME/autostart/{id}.desktop.
//
// The entry's enabled state ("X-GNOME-Autostart-enabled", "Hidden") stands in for the Windows
// StartupApproved value: enabling writes the entry switched on; a user who switches it off in the
// desktop's startup settings leaves the file with the entry marked off, which reads as disabled.
#include "os/autostart.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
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

// mkdir -p, ignoring folders that exist.
Status make_dirs(const std::string& path) {
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    std::string prefix = path.substr(0, i);
    if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return last_os_failure();
  }
  return {};
}

// Writes `text` to `path` atomically: a new file beside it, flushed, then renamed over it, so a
// crash leaves either the old entry or the new one, never half of one.
Status write_file_atomically(const std::string& dir, const std::string& path, const std::string& text) {
  std::string temp;
  Result<FileHandle> file = os_failure(EEXIST);
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp = dir + "/.autostart-" + std::to_string(random()) + ".tmp";
    file = create_new_file(temp);
    if (file || !is_already_exists(file.code())) break;  // a name taken by someone else: try another
  }
  if (!file) return std::move(file).take_failure();
  Status written = write_all(*file, std::as_bytes(std::span(text)));
  if (written) written = flush_file(*file);
  Status closed = close_file(*file);
  if (written && !closed) written = std::move(closed);
  if (written && rename(temp.c_str(), path.c_str()) != 0) written = last_os_failure();
  if (!written) unlink(temp.c_str());
  return written;
}

}  // namespace

Status autostart_enable(const AutostartEntry& entry) {
  auto dir = autostart_dir();
  if (!dir) return std::move(dir).take_failure();
  auto path = entry_path(entry);
  if (!path) return std::move(path).take_failure();
  auto executable = current_executable();
  if (!executable) return std::move(executable).take_failure();
  if (auto made = make_dirs(*dir); !made) return made;
  return write_file_atomically(*dir, *path, autostart_desktop_entry(entry.product_name, executable->string()));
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
