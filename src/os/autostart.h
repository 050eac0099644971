// The per-user launch-at-login entry (an XDG autostart desktop entry on Linux, the Run key with its
// StartupApproved value on Windows). The entry starts the program's own executable with no
// arguments. Failure texts are the system's error texts ("{message} (os error {code})").
#pragma once

#include <string>

#include "common/result.h"

namespace yx::os {

struct AutostartEntry {
  std::string id;            // application identifier, names the entry ("app.yoxel.vorlane")
  std::string product_name;  // shown to the user ("Yoxel")
};

// Writes the entry (starting the running program's executable) and marks it approved (on).
// Replaces an existing entry.
Status autostart_enable(const AutostartEntry& entry);

// Removes the entry. An absent entry fails with the system's text for a missing file
// ("No such file or directory (os error 2)"); the approval state is not touched otherwise.
Status autostart_disable(const AutostartEntry& entry);

// Whether the entry would start the program at login: false when it is absent or unreadable; true
// when present, unless its approval marks it off. Fails only when the entry's folder cannot be
// determined.
Result<bool> autostart_is_enabled(const AutostartEntry& entry);

}  // namespace yx::os
