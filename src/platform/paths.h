// Where the program keeps its per-user files.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace yx::platform {

// The per-user application folder: the user's data folder ($XDG_DATA_HOME, by default
// ~/.local/share) joined with the identifier. Not created here. Fails with "unknown path".
Result<std::filesystem::path> user_app_dir(std::string_view identifier);

// A private per-user folder for run-time files (sockets, locks): $XDG_RUNTIME_DIR/<identifier>,
// or the application folder when there is no run-time folder. Created with mode 0700.
Result<std::filesystem::path> user_runtime_dir(std::string_view identifier);

}  // namespace yx::platform
