// The global-shortcut service: "plugin:global-shortcut|register", "unregister", "unregister_all" and
// "is_registered". A page registers chords with a channel; every press and release of a registered
// chord is sent to that channel as {shortcut, id, state: "Pressed" | "Released"}. Registrations
// belong to the page that made them and end when it is reloaded.
#pragma once

#include <memory>

#include "platform/plugin.h"

namespace yx::platform {

std::unique_ptr<Plugin> global_shortcut_plugin();

}  // namespace yx::platform
