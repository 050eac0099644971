// The narrow seam between the program and the operating system's file calls: every file and folder
// the program makes goes through here.
//
// Logic that must never leave a half-written or replaced file behind (backups) is written against
// `FileOps`, so that tests can wrap the real implementation and make any single step fail, stall or
// kill the process. The free functions after it are the file calls every other file of the program
// is written with, one of each: exclusive creation, whole writes, folders, replacing a file whole,
// paths and names. Every failure carries the system's error text and, as its code, the system's
// error number; nothing here throws. A path holding a NUL byte is refused (EINVAL on POSIX,
// ERROR_INVALID_NAME on Windows) before any call is made.
//
// What the program creates is the user's alone: files 0600 and folders 0700 on POSIX, whatever the
// process's file-creation mask. On Windows the per-user folders (below the user's profile) already
// carry an access list that admits only the user, which every file and folder made in them
// inherits, so nothing is set there.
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
#include <string_view>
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

namespace fs = std::filesystem;

// Creates a new, empty file for writing, readable and writable by the user only. Fails with the
// already-exists error when anything of that name exists, a symbolic link included (never
// followed), so a file it answers was created by this very call.
Result<FileHandle> create_new_file(const fs::path& path);

// One write of (a prefix of) `bytes`: how many the system accepted, possibly fewer, possibly 0.
// An interrupted write is repeated.
Result<std::size_t> write_some(FileHandle file, std::span<const std::byte> bytes);

// All of `bytes` (write_fully over write_some).
Status write_all(FileHandle file, std::span<const std::byte> bytes);

// Forces the file's contents and size to stable storage.
Status flush_file(FileHandle file);

// Closes the file; the handle is invalid afterwards, whatever the outcome. A failure reports a
// write the system could not complete.
Status close_file(FileHandle file);

// The names of the entries of the folder `path`, as FileOps::list_folder answers them.
Result<std::vector<fs::path>> list_folder_entries(const fs::path& path);

// Creates `path` and every missing parent folder, each private to the user; an existing folder is
// no failure and keeps its mode. Fails with the I/O error text (a file in the way gives "Not a
// directory (os error 20)" on Linux, the already-exists error on Windows).
Status create_directories(const fs::path& path);

// Makes the folder `path` and everything below it private to the user: the group's and others'
// permissions are taken away (a 0755 folder becomes 0700, a 0644 file 0600); links are neither
// followed nor changed. Answers whether anything needed it: false when the folder was private
// already, in which case nothing below it is looked at, or when it is missing. Fails with the I/O
// error text of the folder itself; what cannot be changed below it is passed over. Windows:
// nothing to do (see above), answers false.
Result<bool> make_private(const fs::path& path);

// How write_file_atomically treats a file already at the name.
enum class Existing { replace, keep };

// Writes `bytes` as the file `path` in one step: into a new temporary file beside it, flushed to the
// disk, then renamed to `path`. Readers see the old file or the whole new one, never part of one,
// whatever happens meanwhile (a crash, a kill, a power cut). With Existing::keep a name already
// taken (by anything) is left as it is and the already-exists error answered. A link at the name is
// never written through: it is replaced (Existing::replace) or kept. A failure removes the
// temporary file and answers the I/O error text; temporaries that a killed process left beside
// `path` go with the next write.
Status write_file_atomically(const fs::path& path, std::span<const std::byte> bytes, Existing existing);

// Removes the files "{prefix}{pid}{rest}" in `folder` (rest empty or starting with '-' or '.') whose
// process `pid` no longer runs: the temporaries of a process killed while it wrote them. Files of
// this process and of running ones stay. Failures are passed over: the next sweep tries again.
void remove_stale_temporaries(const fs::path& folder, std::string_view prefix);

// A file open for writing only. Closed by close() or by its destructor.
class PartFile {
 public:
  // Creates `path` afresh for writing: a leftover of that name is removed first, then the file is
  // created exclusively (never through a symbolic link), so a download always starts at byte 0.
  // Errors: the I/O error text.
  static Result<PartFile> create(const fs::path& path);

  PartFile(PartFile&& other) noexcept;
  PartFile& operator=(PartFile&&) = delete;
  ~PartFile();

  // Writes all of `bytes`, repeating short and interrupted writes. Errors: the I/O error text, or
  // "failed to write whole buffer" when the system accepts no bytes.
  Status write_all(std::span<const std::byte> bytes);
  // Flushes the file's data to the disk. Errors: the I/O error text.
  Status flush();
  void close();

 private:
  explicit PartFile(FileHandle file) : file_(file) {}
  FileHandle file_ = kNoFile;
};

// Renames `from` to `to`, replacing a file of that name in one step. Errors: the I/O error text.
Status replace_file(const fs::path& from, const fs::path& to);

// Deletes the file if it is there; the outcome is not reported.
void remove_file_quietly(const fs::path& path);

// Removes the file at `path`. Fails with the I/O error text.
Status remove_file(const fs::path& path);

// The whole content of the file at `path`, not following a link at that name. Fails with the I/O
// error text (a link at the name gives ELOOP's text).
Result<std::string> read_file_no_follow(const fs::path& path);

// At most `limit` bytes from the start of the file `path` names (links followed): fewer when the
// file is shorter. Fails with the I/O error text.
Result<std::string> read_file_start(const fs::path& path, std::size_t limit);

// ---- Paths and names.

// The absolute path of the existing file or folder `path` names, with every symbolic link on the
// way resolved and "." and ".." removed (realpath; on Windows GetFinalPathNameByHandleW, always in
// the verbatim form). A relative path is taken from the current folder. Fails with the I/O error text (a
// missing file gives "No such file or directory (os error 2)").
Result<fs::path> canonical_path(const fs::path& path);

// Whether `path` is absolute by its text: rooted at "/" on Linux; a drive root, a UNC share or a
// verbatim (\\?\) path on Windows.
bool is_absolute_path(const fs::path& path);

// What `path` leads to, following links.
struct FileFacts {
  bool regular = false;        // a regular file (not a folder, device, pipe or socket)
  bool on_network_fs = false;  // the file lives on a network file system (NFS, SMB/CIFS, AFS, ...)
};

// Reads the facts of `path`, following links. Fails with the I/O error text of stat or statfs.
Result<FileFacts> file_facts(const fs::path& path);

// What is at the name `path` itself, not following a link at that name.
enum class NameKind { missing, regular, directory, symlink, other };

// Reads the kind of the name. `missing` when the name, or a folder on its way, does not exist;
// any other failure answers the I/O error text.
Result<NameKind> name_kind(const fs::path& path);

}  // namespace yx::os
