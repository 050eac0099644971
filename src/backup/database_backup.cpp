#include "backup/database_backup.h"

#include "backup/backup_names.h"
#include "platform/database_files.h"

namespace yx::backup {
namespace {

namespace fs = std::filesystem;

const char kWalFailurePrefix[] = "could not back up the write-ahead log: ";

// Every backup's name, and so its temporary siblings', starts with this.
constexpr std::string_view kBackupPrefix = "vorlane.";

// Backs the database up under `name` beside itself and answers the backup's path as text, or no
// text when there is no database.
Result<std::optional<std::string>> backup_beside_database(const platform::AppHandle& app,
                                                          os::FileOps& files,
                                                          const std::string& name) {
  std::optional<DatabaseLocation> found = locate_database(app, files);
  if (!found) return std::optional<std::string>();
  remove_stale_copies(files, found->folder, kBackupPrefix);
  platform::DatabaseFiles* service = app.database_files();
  const fs::path backup = found->folder / name;
  Result<CopyOutcome> outcome = service && service->is_open(found->database)
                                    ? backup_open_database(files, *service, found->database, backup)
                                    : backup_with_wal(files, found->database, backup);
  if (!outcome.ok()) return std::move(outcome).take_failure();
  return std::optional<std::string>(path_text(outcome->path));
}

}  // namespace

std::optional<DatabaseLocation> locate_database(const platform::AppHandle& app,
                                                os::FileOps& files) {
  for (const auto& folder : {app.app_config_dir(), app.app_data_dir()}) {
    if (!folder.ok()) continue;
    fs::path database = *folder / kDatabaseFileName;
    if (files.metadata(database).ok()) return DatabaseLocation{*folder, database};
  }
  return std::nullopt;
}

Result<CopyOutcome> backup_with_wal(os::FileOps& files, const fs::path& database,
                                    const fs::path& backup) {
  if (auto existing = existing_destination(files, backup)) return std::move(*existing);

  // The main file is read before the log, as the database engine left them at this moment.
  Result<StagedCopy> main_copy = stage_copy(files, database, backup);
  if (!main_copy.ok()) return std::move(main_copy).take_failure();

  std::optional<StagedCopy> log_copy;
  const fs::path database_log = wal_path(database);
  if (Result<os::Metadata> log = files.metadata(database_log); log.ok() && log->size > 0) {
    Result<StagedCopy> staged = stage_copy(files, database_log, wal_path(backup));
    if (!staged.ok()) {
      discard_copy(files, *main_copy);
      return fail(kWalFailurePrefix + staged.error());
    }
    log_copy = *staged;
  }

  // A log copy left beside this name by an earlier, unfinished backup must not pair with the new
  // backup; it goes before the backup appears.
  (void)files.remove(wal_path(backup));
  bool log_published = false;
  if (log_copy) {
    Result<CopyOutcome> published = publish_copy(files, *log_copy);
    if (!published.ok()) {
      discard_copy(files, *main_copy);
      return fail(kWalFailurePrefix + published.error());
    }
    log_published = published->created;
  }

  Result<CopyOutcome> outcome = publish_copy(files, *main_copy);
  if (!outcome.ok() && log_published) (void)files.remove(wal_path(backup));
  return outcome;
}

Result<CopyOutcome> backup_open_database(os::FileOps& files, platform::DatabaseFiles& service,
                                         const fs::path& database, const fs::path& backup) {
  if (auto existing = existing_destination(files, backup)) return std::move(*existing);
  Result<StagedCopy> staged = stage_written(files, backup, [&](os::FileHandle, const fs::path& temporary) {
    return service.copy_open(database, temporary);
  });
  if (!staged.ok()) return std::move(staged).take_failure();
  // The copy holds what the log held: a log copy left beside this name by an earlier, unfinished
  // backup must not pair with it.
  (void)files.remove(wal_path(backup));
  return publish_copy(files, *staged);
}

Result<std::optional<std::string>> backup_database(const platform::AppHandle& app,
                                                      os::FileOps& files,
                                                      std::uint32_t target_version) {
  return backup_beside_database(app, files, version_backup_name(target_version));
}

Result<std::optional<std::string>> backup_database_labeled(const platform::AppHandle& app,
                                                     os::FileOps& files,
                                                     std::chrono::system_clock::time_point now,
                                                     std::string_view label) {
  const std::string cleaned = sanitize_backup_label(label);
  const auto since_epoch = now - std::chrono::system_clock::time_point{};
  if (since_epoch < since_epoch.zero()) return fail("second time provided was later than self");
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  return backup_beside_database(app, files,
                                labelled_backup_name(cleaned, static_cast<std::uint64_t>(seconds)));
}

}  // namespace yx::backup
