// The database backups the main page asks for before a schema migration or before wiping local
// data for a sync change. Both run on the SQL service's thread, in order with the page's
// statements (on the UI thread where no SQL service runs), and answer once the copies are on disk.
//
// Each looks for "vorlane.db" in the application configuration folder, else in the application
// data folder, and copies it beside itself. A database the SQL service holds open is copied
// through SQLite, as last committed, into one complete file (never by opening the file: that
// would drop the service's locks); any other together with its write-ahead log ("vorlane.db-wal", when present
// and not empty; copied to the backup's name followed by "-wal"). Copies are written to a
// temporary sibling, flushed, checked in size and only then published, never over an existing
// file. Temporary siblings left by a process that was killed during a backup are removed by the
// next one. Backups accumulate; nothing here removes an earlier one.
//
//   backup_database {targetVersion: u32}       backs up to "vorlane.pre-v{targetVersion}.bak"
//   backup_database_labeled {label: string}    backs up to "vorlane.{label}-{seconds}.bak", the
//                                              label cleaned (backup_names.h), the seconds the whole
//                                              Unix seconds of now
//
// Answer: the backup's full path as text; null when there is no database. When a backup of that
// name already exists, its path is answered and nothing is copied.
// Errors, one plain text each:
//   "{system message} (os error {N})"                  a copy failed (e.g. "vorlane.db" is a folder)
//   "failed to write whole buffer"                     a write accepted no bytes
//   "backup is {} bytes on disk but {} were copied"    the flushed copy has the wrong size
//   "could not back up the write-ahead log: {text}"    the log copy failed; no backup remains
//   "File exists (os error 17)"                        the backup's name is taken by something that
//                                                      is not a regular file (a link, a folder)
//   "second time provided was later than self"         (labelled) the clock is before 1970
//   SQLite's message                                    copying an open database failed
#pragma once

#include "os/file_ops.h"
#include "platform/command_registry.h"

namespace yx::backup {

// Registers both commands, granted to the main page, copying through `files`.
void add_backup_commands(platform::CommandRegistry& commands, os::FileOps& files);

}  // namespace yx::backup
