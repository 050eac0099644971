// The plug-in services registered at start-up besides single instance.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/plugin.h"
#include "platform/plugins/save_grants.h"

namespace yx::platform {

// A service whose page commands are not built yet: it takes its place in the start-up order and
// reserves its command names (`commands`, without the "plugin:<name>|" prefix), so that they are
// granted and refused like any command and a permitted call answers "Command ... not found".
std::unique_ptr<Plugin> service_without_commands(std::string name, std::initializer_list<std::string_view> commands = {});

// Replaces this process with a fresh start of `executable`, with no arguments and the same
// environment, after `release_instance` gave the program's single-instance name up. Flushes the
// standard streams first. Returns only when the start failed, with the system's error.
Failure restart_program(const std::filesystem::path& executable, const std::function<void()>& release_instance);

// "plugin:process|restart": restart_program with the program's executable as resolved when the
// service initialised (after an update has replaced the file, the running process's own link names
// the old, deleted one). Fails to initialise when the executable cannot be resolved.
std::unique_ptr<Plugin> process_plugin(std::function<void()> release_instance);

// "plugin:fs|write_text_file" {path, data}: writes the text to `path`, replacing the file's
// contents, when the user chose that path in a save dialog of this run and no write has used it
// yet; otherwise fails with kPathNotChosen and writes nothing.
std::unique_ptr<Plugin> fs_plugin(std::shared_ptr<SaveGrants> grants);

inline constexpr std::string_view kPathNotChosen = "the path was not chosen in a save dialog";

// "plugin:dialog|save" {options?: {title?, defaultPath?, filters?: [{name, extensions}]}}: a GTK
// file chooser for saving, modal over the calling window, proposing `defaultPath` (a file name, or
// a path whose folder it opens), asking before it replaces a file; answers the chosen path (and
// grants it to `grants`) or null when the user cancelled.
std::unique_ptr<Plugin> dialog_plugin(std::shared_ptr<SaveGrants> grants);

}  // namespace yx::platform
