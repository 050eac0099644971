// The steps of the two backup commands, with the file calls and the clock passed in, so tests can
// run them against a fault-injecting FileOps and a fixed time. backup_commands.h registers them.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "backup/copy_verified.h"
#include "common/result.h"
#include "os/file_ops.h"
#include "platform/app_handle.h"
#include "platform/database_files.h"

namespace yx::backup {

struct DatabaseLocation {
  std::filesystem::path folder;    // the folder that holds the database
  std::filesystem::path database;  // folder / "vorlane.db"
};

// The first of the application configuration folder and the application data folder in which
// something named "vorlane.db" exists (links followed; a folder of that name counts), or nothing.
// A folder that cannot be resolved is skipped. Never creates anything.
std::optional<DatabaseLocation> locate_database(const platform::AppHandle& app, os::FileOps& files);

// Copies `database` to `backup` and, when the database has a non-empty write-ahead log, the log to
// wal_path(backup), as one unit: the log copy is published before the main copy and any stale log
// copy is removed before that, so a backup file that exists always comes with the log it was taken
// with, even when the process is killed in the middle.
//
// A regular file already named `backup` answers { backup, false } and nothing is copied or removed
// (its log copy stays as it is). Errors:
//   copying the database fails       copy_verified's text, unchanged
//   copying the log fails            "could not back up the write-ahead log: {copy_verified's text}"
// After a failure neither `backup` nor its log copy has been created.
Result<CopyOutcome> backup_with_wal(os::FileOps& files, const std::filesystem::path& database,
                                    const std::filesystem::path& backup);

// Copies `database`, which the SQL service holds open, to `backup` through SQLite on the service's
// thread (DatabaseFiles::copy_open): never by opening the file, which would drop the service's
// locks. The copy is the database as last committed and includes what the log holds, so no log copy is made; a stale log copy beside `backup` is
// removed before it is published. Staged, checked and published like backup_with_wal, with the
// same answers; a failed copy answers SQLite's message. Runs inside service.run_in_order.
Result<CopyOutcome> backup_open_database(os::FileOps& files, platform::DatabaseFiles& service,
                                         const std::filesystem::path& database, const std::filesystem::path& backup);

// The bodies of `backup_database` and `backup_database_labeled` (see backup_commands.h) with their seams.
// Each first removes stale temporary copies beside the database (remove_stale_copies). A database
// that the SQL service holds open (app.database_files()) is copied through it
// (backup_open_database), any other as files (backup_with_wal); with a service, the body must run
// inside its run_in_order.
// `now` is the current time in UTC; a time before 1970 fails the labelled backup with "second time
// provided was later than self" before the database is looked for.
Result<std::optional<std::string>> backup_database(const platform::AppHandle& app,
                                                      os::FileOps& files,
                                                      std::uint32_t target_version);
Result<std::optional<std::string>> backup_database_labeled(const platform::AppHandle& app,
                                                     os::FileOps& files,
                                                     std::chrono::system_clock::time_point now,
                                                     std::string_view label);

}  // namespace yx::backup
