// The narrow seam between the program's file logic and the operating system's file calls.
//
// Logic that must never leave a half-written or replaced file behind (backups, downloaded files,
// stored images) is written against `FileOps`, so that tests can wrap the real implementation and
// make any single step fail, stall or kill the process. The free functions at the end are the
// file calls every other file of the program is written with (exclusive creation, whole writes),
// one of each. Every failure carries the system's error text and, as its code, the system's error
// number; nothing here throws.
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
#include <vector>

#include "common/result.h"
#include "os/os_error.h"

namespace yx::os {

// True when `code` is the system's "an object of that name already exists" failure (EEXIST on
// POSIX; ERROR_FILE_EXISTS or ERROR_ALREADY_EXISTS on Windows).
bool is_already_exists(int code);

// The system's "an object of that name already exists" failure, for logic that finds a name taken
// without a failed call of its own (EEXIST on POSIX, ERROR_FILE_EXISTS on Windows).
Failure already_exists_error();

// True when `code` says the name does not exist (ENOENT on POSIX; ERROR_FILE_NOT_FOUND or
// ERROR_PATH_NOT_FOUND on Windows).
bool is_not_found(int code);

// What a name refers to.
enum class ObjectKind { regular_file, directory, symbolic_link, other };

struct Metadata {
  ObjectKind kind = ObjectKind::other;
  std::uint64_t size = 0;  // bytes; meaningful for regular files
};

// An open file; only the FileOps that opened it can use or close it.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Writes all of `bytes` with `write_some` (which answers how many bytes one write took), continuing
// after partial writes. A write that accepts 0 bytes fails with "failed to write whole buffer"; any
// other failure is the write's own.
template <class WriteSome>
Status write_fully(std::span<const std::byte> bytes, WriteSome write_some) {
  while (!bytes.empty()) {
    Result<std::size_t> written = write_some(bytes);
    if (!written.ok()) return std::move(written).take_failure();
    if (*written == 0) return fail("failed to write whole buffer");
    bytes = bytes.subspan(*written < bytes.size() ? *written : bytes.size());
  }
  return {};
}

// The file calls. Implementations are stateless and may be used from several threads at once.
class FileOps {
 public:
  virtual ~FileOps() = default;

  // Metadata of what `path` names, symbolic links followed (a link whose target is missing fails
  // with the not-found error).
  virtual Result<Metadata> metadata(const std::filesystem::path& path) = 0;

  // Metadata of the name itself: a symbolic link is reported as `symbolic_link`, never followed.
  virtual Result<Metadata> link_metadata(const std::filesystem::path& path) = 0;

  // Opens an existing file for reading. Others may keep reading, writing or deleting it meanwhile.
  virtual Result<FileHandle> open_read(const std::filesystem::path& path) = 0;

  // Creates a new, empty file for writing. Fails with the already-exists error when anything of that
  // name exists, a symbolic link included (the link is never followed), so a file it answers was
  // created by this very call.
  virtual Result<FileHandle> create_new(const std::filesystem::path& path) = 0;

  // Reads at most `buffer.size()` bytes; 0 bytes means the end of the file.
  virtual Result<std::size_t> read(FileHandle file, std::span<std::byte> buffer) = 0;

  // Writes some of `bytes` and answers how many the system accepted (possibly fewer, possibly 0).
  virtual Result<std::size_t> write(FileHandle file, std::span<const std::byte> bytes) = 0;

  // Forces the file's contents and size to stable storage.
  virtual Status flush(FileHandle file) = 0;

  // The size of the open file as the file system records it.
  virtual Result<std::uint64_t> size(FileHandle file) = 0;

  // Closes the file. The handle is invalid afterwards, whatever the outcome.
  virtual Status close(FileHandle file) = 0;

  // Gives the file `existing` the additional name `new_name` (a hard link). Never replaces
  // anything: fails with the already-exists error when `new_name` exists.
  virtual Status link_no_replace(const std::filesystem::path& existing,
                                 const std::filesystem::path& new_name) = 0;

  // Moves `from` to `to` in one step. Never replaces anything: fails with the already-exists error
  // when `to` exists, and with the system's own error where the file system cannot promise that.
  virtual Status rename_no_replace(const std::filesystem::path& from,
                                   const std::filesystem::path& to) = 0;

  // Removes the name `path` (a file or a symbolic link itself; never a folder).
  virtual Status remove(const std::filesystem::path& path) = 0;

  // Creates the folder `path` and its missing parents. An existing folder is success.
  virtual Status create_directories(const std::filesystem::path& path) = 0;

  // Forces the folder's entries (names created, linked or removed in it) to stable storage.
  virtual Status sync_directory(const std::filesystem::path& path) = 0;

  // The names of the entries of the folder `path` ("." and ".." left out), in no particular order.
  virtual Result<std::vector<std::filesystem::path>> list_folder(const std::filesystem::path& path) = 0;

  // The id of this process.
  virtual std::uint32_t process_id() = 0;

  // Whether a process with the id `pid` runs now (possibly another program that was given a freed
  // id). When that cannot be told, it counts as running.
  virtual bool process_running(std::uint32_t pid) = 0;

  // Writes all of `bytes` through `write` (see write_fully).
  Status write_all(FileHandle file, std::span<const std::byte> bytes) {
    return write_fully(bytes, [&](std::span<const std::byte> rest) { return write(file, rest); });
  }
};

// The implementation for the operating system the program runs on. Lives as long as the process.
FileOps& system_file_ops();

// ---- The file calls the rest of the program is written with.

// Creates a new, empty file for writing, readable by others and writable by the user only (as the
// user's file-creation mask allows on POSIX). Fails with the already-exists error when anything of
// that name exists, a symbolic link included (never followed), so a file it answers was created by
// this very call.
Result<FileHandle> create_new_file(const std::filesystem::path& path);

// One write of (a prefix of) `bytes`: how many the system accepted, possibly fewer, possibly 0.
// An interrupted write is repeated.
Result<std::size_t> write_some(FileHandle file, std::span<const std::byte> bytes);

// All of `bytes` (write_fully over write_some).
Status write_all(FileHandle file, std::span<const std::byte> bytes);

// Forces the file's contents and size to stable storage.
Status flush_file(FileHandle file);

// The names of the entries of the folder `path`, as FileOps::list_folder answers them.
Result<std::vector<std::filesystem::path>> list_folder_entries(const std::filesystem::path& path);

// Closes the file; the handle is invalid afterwards, whatever the outcome. A failure reports a
// write the system could not complete.
Status close_file(FileHandle file);

}  // namespace yx::os
