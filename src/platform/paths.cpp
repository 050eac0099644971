#include "platform/paths.h"

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>

#include "os/os_error.h"

namespace yx::platform {

Result<std::filesystem::path> user_app_dir(std::string_view identifier) {
  const char* data = g_get_user_data_dir();
  if (!data || !*data || !g_path_is_absolute(data)) return fail("unknown path");
  return std::filesystem::path(data) / std::string(identifier);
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
  if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) return os::last_os_failure();
  ::chmod(dir.c_str(), 0700);
  return dir;
}

}  // namespace yx::platform
