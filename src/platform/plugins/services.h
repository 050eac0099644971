// The plug-in services registered at start-up besides single instance.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/plugin.h"

namespace yx::platform {

// A service whose page commands are not built yet: it takes its place in the start-up order and
// reserves its command names (`commands`, without the "plugin:<name>|" prefix), so that they are
// granted and refused like any command and a permitted call answers "Command ... not found".
std::unique_ptr<Plugin> service_without_commands(std::string name, std::initializer_list<std::string_view> commands = {});

// "plugin:process|restart": replaces the process with a fresh start of the program's executable.
std::unique_ptr<Plugin> process_plugin();

// "plugin:fs|write_text_file" {path, data}: writes a text file at an absolute path (the path a
// save dialog answered).
std::unique_ptr<Plugin> fs_plugin();

}  // namespace yx::platform
