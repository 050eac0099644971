// The SQL service's page commands: "plugin:sql|load", "execute", "select" and "close".
#pragma once

#include <memory>

#include "platform/plugin.h"

namespace yx::platform {

// Databases live in the application's per-user folder; statements run on the service's own thread
// in arrival order, and each answer goes back through the request's responder.
std::unique_ptr<Plugin> sql_plugin();

}  // namespace yx::platform
