// The database backups the main page asks for before a schema migration or before wiping local
// data for a sync change. Both run on the UI thread, inside the command dispatcher, and block it
// until the copies are on disk.
//
// Each looks for "vorlane.db" in the application configuration folder, else in the application
// data folder, and copies it beside itself together with its write-ahead log ("vorlane.db-wal",
// when present and not empty; copied to the backup's name followed by "-wal"). Copies are written
// to a temporary sibling, flushed, checked in size and only then published, never over an
// existing file. Backups accumulate; nothing here removes an earlier one.
//
// Answer: the backup's full path as text; no text (the command answers null) when there is no
// database. When a backup of that name already exists, its path is answered and nothing is copied.
// Errors, one plain text each:
//   "{system message} (os error {N})"                  a copy failed (e.g. "vorlane.db" is a folder)
//   "failed to write whole buffer"                     a write accepted no bytes
//   "backup is {} bytes on disk but {} were copied"    the flushed copy has the wrong size
//   "could not back up the write-ahead log: {text}"    the log copy failed; no backup remains
//   "File exists (os error 17)"                        the backup's name is taken by something that
//                                                      is not a regular file (a link, a folder)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/app_handle.h"

namespace yx::backup {

// Body of `backup_database`: backs up to "vorlane.pre-v{target_version}.bak".
Result<std::optional<std::string>> backup_for_version(const platform::AppHandle& app,
                                                      std::uint32_t target_version);

// Body of `backup_database_labeled`: backs up to "vorlane.{label}-{seconds}.bak", the label cleaned
// (ASCII letters lower-cased; digits and "-" kept; every other character becomes "-") and the
// seconds the whole Unix seconds of now. Also fails with "second time provided was later than
// self" when the clock is before 1970, whether or not there is a database.
Result<std::optional<std::string>> backup_with_label(const platform::AppHandle& app,
                                                     std::string_view label);

}  // namespace yx::backup
