// A plug-in service of the platform: initialised in registration order when the application is
// built, and answering the page commands "plugin:<name>|<command>" that it registers.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/command_registry.h"

namespace yx::platform {

class Application;

// "plugin:{service}|{command}": the name under which a page calls a service's command.
inline std::string plugin_command(std::string_view service, std::string_view command) {
  return "plugin:" + std::string(service) + "|" + std::string(command);
}

class Plugin {
 public:
  virtual ~Plugin() = default;

  // The name in "plugin:<name>|<command>".
  virtual std::string_view name() const = 0;

  // Runs once, on the UI thread, while the application is built, before any window exists. A
  // failure stops the build with that text. May end the process (the single-instance service
  // ends a second launch here).
  virtual Status initialize(Application& app) { return {}; }

  // Runs once the windows exist, before the setup step.
  virtual void windows_created(Application& app) {}

  // Runs on the UI thread each time a window's web view commits a new page (a load or a reload):
  // whatever the old page set up with this service ends with it.
  virtual void page_loaded(Application& app, std::string_view window) {}

  // Registers the service's page commands, named with plugin_command(name(), ...) and without a
  // grant (the configuration grants them). Handlers may run before `initialize` only in a check of
  // the command table, which never calls them.
  virtual void register_commands(CommandRegistry& commands) {}
};

}  // namespace yx::platform
