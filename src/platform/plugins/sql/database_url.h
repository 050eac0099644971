// Database addresses as the page names them: "sqlite:<file name>".
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace yx::platform::sql {

// The file that `url` names inside `folder`. The name after "sqlite:" must be a plain file name:
// a page may only reach database files of the per-user folder, never another file of the system.
// Fails with
//   "unsupported database address: <url>"        when the address does not begin with "sqlite:";
//   "invalid database name: <name>"              when the name is empty, absolute, contains "..", a
//                                                path separator ('/' or '\') or a NUL character.
// Touches no file.
Result<std::filesystem::path> resolve_database_url(const std::filesystem::path& folder,
                                                    std::string_view url);

}  // namespace yx::platform::sql
