#include "platform/paths.h"

#include <glib.h>

#include "os/file_ops.h"

namespace yx::platform {

namespace {

// The user's cache folder joined with the identifier.
Result<std::filesystem::path> user_cache_dir(std::string_view identifier) {
  const char* cache = g_get_user_cache_dir();
  if (!cache || !*cache || !g_path_is_absolute(cache)) return fail("unknown path");
  return std::filesystem::path(cache) / std::string(identifier);
}

// Creates `folder` private and makes the earlier version's `top` (the folder itself or the one it
// lies in) private with everything below it.
Status private_folder(const std::filesystem::path& top, const std::filesystem::path& folder) {
  Status made = os::create_directories(folder);
  auto tightened = os::make_private(top);
  if (!made) return made;
  if (!tightened) return std::move(tightened).take_failure();
  return {};
}

}  // namespace

Result<std::filesystem::path> user_app_dir(std::string_view identifier) {
  const char* data = g_get_user_data_dir();
  if (!data || !*data || !g_path_is_absolute(data)) return fail("unknown path");
  return std::filesystem::path(data) / std::string(identifier);
}

Result<WebViewFolders> web_view_dirs(std::string_view identifier) {
  auto app = user_app_dir(identifier);
  if (!app) return std::move(app).take_failure();
  auto cache = user_cache_dir(identifier);
  if (!cache) return std::move(cache).take_failure();
  return WebViewFolders{*app / "webview", *cache / "webview"};
}

Status prepare_user_dirs(std::string_view identifier) {
  auto app = user_app_dir(identifier);
  if (!app) return std::move(app).take_failure();
  auto web = web_view_dirs(identifier);
  if (!web) return std::move(web).take_failure();
  // The web views' folders exist before the web view starts, so its files are made inside
  // folders others cannot enter.
  Status data = private_folder(*app, web->data);
  Status cache = private_folder(web->cache.parent_path(), web->cache);
  return data ? cache : data;
}

Result<std::filesystem::path> user_runtime_dir(std::string_view identifier) {
  std::filesystem::path dir;
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && g_path_is_absolute(runtime)) {
    dir = std::filesystem::path(runtime) / std::string(identifier);
  } else {
    auto app = user_app_dir(identifier);
    if (!app) return app;
    dir = *app / "run";
  }
  if (auto made = private_folder(dir, dir); !made) return std::move(made).take_failure();
  return dir;
}

}  // namespace yx::platform
