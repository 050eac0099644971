// The program's own pieces handed to the platform at start-up: the command handler and the plug-in
// services whose state the program's commands share.
#pragma once

#include <memory>

#include "platform/application.h"
#include "platform/plugin.h"

namespace yx::shell {

// The handler the platform calls for every permitted command: the program's dispatcher with the
// production command bodies.
platform::CommandHandler command_handler();

// The SQL service the main page keeps its database in.
std::unique_ptr<platform::Plugin> sql_plugin();

// The launch-at-login service behind the autostart commands; it has no page commands of its own.
std::unique_ptr<platform::Plugin> autostart_plugin();

}  // namespace yx::shell
