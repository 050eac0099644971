// A plug-in service of the platform: initialised in registration order when the application is
// built, and answering the page commands "plugin:<name>|<command>".
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/command.h"

namespace yx::platform {

class Application;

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

  // Answers one page command of this service (the name without the "plugin:<name>|" prefix). The
  // permission check has passed. Returns false when the service has no such command; otherwise
  // the request is answered, now or later, through its responder.
  virtual bool handle(std::string_view command, CommandRequest& request) { return false; }
};

}  // namespace yx::platform
