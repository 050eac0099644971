// The plug-in services registered at start-up besides single instance.
#pragma once

#include <memory>
#include <string>

#include "platform/plugin.h"

namespace yx::platform {

// A service whose page commands are not built yet: it takes its place in the start-up order and
// answers no command (a page asking gets "Command ... not found").
std::unique_ptr<Plugin> service_without_commands(std::string name);

// "plugin:process|restart": replaces the process with a fresh start of the program's executable.
std::unique_ptr<Plugin> process_plugin();

// "plugin:fs|write_text_file" {path, data}: writes a text file at an absolute path (the path a
// save dialog answered).
std::unique_ptr<Plugin> fs_plugin();

}  // namespace yx::platform
