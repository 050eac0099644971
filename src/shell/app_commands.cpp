/*
 * Supplies the platform's start-up pieces: a command handler that feeds requests to the
 * dispatcher, and two plug-in services.
 */
#include "shell/app_commands.h"

#include "platform/plugins/services.h"
#include "shell/dispatch.h"
#include "shell/production_bodies.h"
#include "platform/plugins/sql_plugin.h"

namespace yx::shell {

platform::CommandHandler command_handler() {
  // The bodies are built once, when the handler is made.
  return [bodies = production_bodies()](platform::CommandRequest request) {
    return dispatch_command(std::move(request), bodies);
  };
}

std::unique_ptr<platform::Plugin> sql_plugin() { return platform::sql_plugin(); }

std::unique_ptr<platform::Plugin> autostart_plugin() { return platform::service_without_commands("autostart"); }

}  // namespace yx::shell
