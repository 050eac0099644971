// The narrow seam between the program's file logic and the operating system's file calls.
//
// Logic that must never leave a half-written or replaced file behind (backups, downloaded files,
// stored images) is written against `FileOps`, so that tests can wrap the real implementation and
// make any single step fail, stall or kill the process. Every operation reports failure as an
// `IoStatus` carrying the system's error number; nothing here throws.
//
// Handles and paths: a `FileHandle` is only meaningful to the `FileOps` that opened it and must be
// given back to that object's `close`. Paths are passed as they are: nothing is made absolute or
// canonicalised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

#include "os/os_error.h"

namespace yx::os {

// The outcome of a file operation: success, a failure with the system's error number, or a failure
// that has no number and carries its own description (a write that accepted no bytes).
struct IoStatus {
  int code = 0;             // the system's error number; 0 when there is none
  std::string description;  // set only for a failure without a number

  static IoStatus success() { return {}; }
  static IoStatus from_code(int code) { return IoStatus{code, {}}; }
  static IoStatus without_code(std::string text) { return IoStatus{0, std::move(text)}; }

  bool ok() const { return code == 0 && description.empty(); }

  // The text a page receives: "{system message} (os error {code})" or the description.
  std::string text() const { return code != 0 ? os_error_text(code) : description; }
};

// A value or the failure that prevented it. `value` is meaningful only when `ok()`.
template <class T>
struct IoResult {
  T value{};
  IoStatus status;

  bool ok() const { return status.ok(); }
};

// True when `status` is the system's "an object of that name already exists" failure (EEXIST on
// POSIX; ERROR_FILE_EXISTS or ERROR_ALREADY_EXISTS on Windows).
bool is_already_exists(const IoStatus& status);

// The system's "an object of that name already exists" failure, for logic that finds a name taken
// without a failed call of its own (EEXIST on POSIX, ERROR_FILE_EXISTS on Windows).
IoStatus already_exists_error();

// True when `status` says the name does not exist (ENOENT on POSIX; ERROR_FILE_NOT_FOUND or
// ERROR_PATH_NOT_FOUND on Windows).
bool is_not_found(const IoStatus& status);

// What a name refers to.
enum class ObjectKind { regular_file, directory, symbolic_link, other };

struct Metadata {
  ObjectKind kind = ObjectKind::other;
  std::uint64_t size = 0;  // bytes; meaningful for regular files
};

// An open file; only the FileOps that opened it can use or close it.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// The file calls. Implementations are stateless and may be used from several threads at once.
class FileOps {
 public:
  virtual ~FileOps() = default;

  // Metadata of what `path` names, symbolic links followed (a link whose target is missing fails
  // with the not-found error).
  virtual IoResult<Metadata> metadata(const std::filesystem::path& path) = 0;

  // Metadata of the name itself: a symbolic link is reported as `symbolic_link`, never followed.
  virtual IoResult<Metadata> link_metadata(const std::filesystem::path& path) = 0;

  // Opens an existing file for reading. Others may keep reading, writing or deleting it meanwhile.
  virtual IoResult<FileHandle> open_read(const std::filesystem::path& path) = 0;

  // Creates a new, empty file for writing. Fails with the already-exists error when anything of that
  // name exists, a symbolic link included (the link is never followed), so a file it answers was
  // created by this very call.
  virtual IoResult<FileHandle> create_new(const std::filesystem::path& path) = 0;

  // Reads at most `buffer.size()` bytes; 0 bytes means the end of the file.
  virtual IoResult<std::size_t> read(FileHandle file, std::span<std::byte> buffer) = 0;

  // Writes some of `bytes` and answers how many the system accepted (possibly fewer, possibly 0).
  virtual IoResult<std::size_t> write(FileHandle file, std::span<const std::byte> bytes) = 0;

  // Forces the file's contents and size to stable storage.
  virtual IoStatus flush(FileHandle file) = 0;

  // The size of the open file as the file system records it.
  virtual IoResult<std::uint64_t> size(FileHandle file) = 0;

  // Closes the file. The handle is invalid afterwards, whatever the outcome.
  virtual IoStatus close(FileHandle file) = 0;

  // Gives the file `existing` the additional name `new_name` (a hard link). Never replaces
  // anything: fails with the already-exists error when `new_name` exists.
  virtual IoStatus link_no_replace(const std::filesystem::path& existing,
                                   const std::filesystem::path& new_name) = 0;

  // Moves `from` to `to` in one step. Never replaces anything: fails with the already-exists error
  // when `to` exists, and with the system's own error where the file system cannot promise that.
  virtual IoStatus rename_no_replace(const std::filesystem::path& from,
                                     const std::filesystem::path& to) = 0;

  // Removes the name `path` (a file or a symbolic link itself; never a folder).
  virtual IoStatus remove(const std::filesystem::path& path) = 0;

  // Creates the folder `path` and its missing parents. An existing folder is success.
  virtual IoStatus create_directories(const std::filesystem::path& path) = 0;

  // Forces the folder's entries (names created, linked or removed in it) to stable storage.
  virtual IoStatus sync_directory(const std::filesystem::path& path) = 0;

  // The id of this process.
  virtual std::uint32_t process_id() = 0;

  // Writes all of `bytes`, continuing after partial writes. A write that accepts 0 bytes fails with
  // "failed to write whole buffer"; any other failure is the write's own.
  IoStatus write_all(FileHandle file, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
      IoResult<std::size_t> written = write(file, bytes);
      if (!written.ok()) return written.status;
      if (written.value == 0) return IoStatus::without_code("failed to write whole buffer");
      bytes = bytes.subspan(written.value < bytes.size() ? written.value : bytes.size());
    }
    return IoStatus::success();
  }
};

// The implementation for the operating system the program runs on. Lives as long as the process.
FileOps& system_file_ops();

}  // namespace yx::os
