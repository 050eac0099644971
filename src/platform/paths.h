// Where the program keeps its per-user files, and making those folders private before anything is
// written to them.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace yx::platform {

// The per-user application folder: the user's data folder ($XDG_DATA_HOME, by default
// ~/.local/share) joined with the identifier. Not created here. Fails with "unknown path".
Result<std::filesystem::path> user_app_dir(std::string_view identifier);

// The folders of the web views' own storage: "webview" in the application folder (local storage,
// which holds the crash log and the account's sign-in) and in the user's cache folder
// ($XDG_CACHE_HOME/<identifier>/webview, by default below ~/.cache). Not created here.
struct WebViewFolders {
  std::filesystem::path data;
  std::filesystem::path cache;
};
Result<WebViewFolders> web_view_dirs(std::string_view identifier);

// Readies the per-user folders before anything is written to them: the application folder and the
// web views' folders are created private to the user (os::create_directories), and the folders of an
// earlier version, which others could read, are made private with everything in them, once
// (os::make_private). Fails with the first failure's text, after doing the rest.
Status prepare_user_dirs(std::string_view identifier);

// A private per-user folder for run-time files (sockets, locks): $XDG_RUNTIME_DIR/<identifier>,
// or the application folder when there is no run-time folder. Created private to the user; one
// that exists is made so.
Result<std::filesystem::path> user_runtime_dir(std::string_view identifier);

}  // namespace yx::platform
