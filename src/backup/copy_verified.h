// Verified, durable copies of one file under a new name.
//
// A copy is written to a temporary sibling of the destination that only this process can have
// created (<name>.<pid>-<sequence>.part), forced to disk, checked in size against the bytes written
// and only then published under the destination's name in one step that never replaces anything.
// So the destination never shows a half-written file, and a file already there is never touched.
// A process killed at any point leaves either no destination or a complete one; at worst a
// temporary sibling remains, which later copies never reuse and remove_stale_copies takes away.
//
// All calls block the calling thread for the whole copy.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "common/result.h"
#include "os/file_ops.h"

namespace yx::backup {

// The answer of a successful copy.
struct CopyOutcome {
  std::filesystem::path path;  // the destination exactly as the caller gave it
  bool created = false;        // true when this call published a new file there; false when a
                               // regular file of that name existed before or appeared meanwhile
};

// The write-ahead-log companion of `path`: the same folder, the file name followed by "-wal"
// (vorlane.db gives vorlane.db-wal). Touches no file.
std::filesystem::path wal_path(const std::filesystem::path& path);

// Copies `source` to `destination` as described above.
//
// When a regular file already bears the destination's name, answers { destination, false } without
// opening the source. When the name is taken by anything else (a symbolic link, a folder, ...),
// nothing can be published there and the call fails with the already-exists error text
// ("File exists (os error 17)" on Linux): answering that name would pass off a foreign object as
// the copy.
//
// Errors (after removing the temporary file, which also removes a stale file of that exact name):
//   "{system message} (os error {N})"   opening the source, creating the temporary file, reading,
//                                        writing, flushing, reading the size, publishing
//   "failed to write whole buffer"       a write accepted no bytes
//   "backup is {} bytes on disk but {} were copied"   the flushed size differs from the count
Result<CopyOutcome> copy_verified(os::FileOps& files, const std::filesystem::path& source,
                                  const std::filesystem::path& destination);

// ---- Building blocks of copy_verified, for callers that publish several copies in an order of
// their own (a database and its log). copy_verified is exactly
//   existing_destination, else stage_copy then publish_copy.

// The answer for a destination whose name is already taken (see copy_verified), or nothing when
// the name is free. One metadata query of the name itself; links are not followed.
std::optional<Result<CopyOutcome>> existing_destination(os::FileOps& files,
                                                        const std::filesystem::path& destination);

// A complete, flushed and size-checked copy waiting under its temporary name.
struct StagedCopy {
  std::filesystem::path destination;
  std::filesystem::path temporary;
};

// Copies `source` into a new temporary sibling of `destination`. Takes the next value of the
// process-wide `part_sequence` counter for the temporary name. On failure the temporary name is
// removed and the error text (see copy_verified) answered.
Result<StagedCopy> stage_copy(os::FileOps& files, const std::filesystem::path& source,
                              const std::filesystem::path& destination);

// Writes a copy into the new temporary file: through `file` (open for writing) or by the name
// `temporary`, the caller's choice. Answers the number of bytes the copy has, or the error text.
using FillCopy = std::function<Result<std::uint64_t>(os::FileHandle file, const std::filesystem::path& temporary)>;

// Like stage_copy, with the copy written by `fill` instead of read from a file: creates the
// temporary sibling, lets `fill` write it, then flushes it and checks its size against the count
// `fill` answered ("backup is {} bytes on disk but {} were copied").
Result<StagedCopy> stage_written(os::FileOps& files, const std::filesystem::path& destination, const FillCopy& fill);

// Publishes a staged copy under its destination name without replacing anything, then forces the
// folder entry to disk. The temporary name is gone afterwards, whatever the outcome. A destination
// that appeared meanwhile gives { destination, false } when it is a regular file, else the
// already-exists error text; a failed publication gives the system's error text.
Result<CopyOutcome> publish_copy(os::FileOps& files, const StagedCopy& staged);

// Throws a staged copy away (removes its temporary file; the outcome is ignored).
void discard_copy(os::FileOps& files, const StagedCopy& staged);

// Removes the temporary siblings in `folder` whose names start with `prefix` and that no copy will
// finish: those of processes that no longer run (killed in the middle of a copy; each can be as
// large as what it copied) and those of this process that no copy is writing now. Files of a
// process that still runs are left alone. Failures are ignored: a leftover that cannot be removed
// now is tried again by the next call.
void remove_stale_copies(os::FileOps& files, const std::filesystem::path& folder, std::string_view prefix);

}  // namespace yx::backup
