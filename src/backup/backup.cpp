/*
 * Forwards each request to an overload that takes its file operations explicitly, supplying the
 * system's own and, for labelled backups, the current time, and returns the result unchanged.
 */
#include "backup/backup.h"

#include <chrono>

#include "backup/database_backup.h"
#include "os/file_ops.h"

namespace yx::backup {

Result<std::optional<std::string>> backup_for_version(const platform::AppHandle& app,
                                                      std::uint32_t target_version) {
  return backup_for_version(app, os::system_file_ops(), target_version);
}

Result<std::optional<std::string>> backup_with_label(const platform::AppHandle& app,
                                                     std::string_view label) {
  return backup_with_label(app, os::system_file_ops(), std::chrono::system_clock::now(), label);
}

}  // namespace yx::backup
