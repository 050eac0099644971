/*
 * Switches the program's start at login on or off and reports its state by passing one shared
 * entry, built on first use, to the os layer; the app handle goes unused.
 */
#include "os/autostart.h"
#include "shell/shell_commands.h"

namespace yx::shell {

namespace {

const os::AutostartEntry& our_entry() {
  static const os::AutostartEntry entry{"app.yoxel.vorlane", "Yoxel"};
  return entry;
}

}  // namespace

Status enable_launch_at_login(platform::AppHandle&) { return os::enable_autostart(our_entry()); }

Status disable_launch_at_login(platform::AppHandle&) { return os::disable_autostart(our_entry()); }

Result<bool> launch_at_login_enabled(platform::AppHandle&) { return os::autostart_enabled(our_entry()); }

}  // namespace yx::shell
