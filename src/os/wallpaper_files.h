// The file-system calls of the wallpaper overlay: canonical paths, metadata with and without
// following a link, the link-proof overwrite of the overlay image and the exclusive create of the
// wallpaper record.
//
// Every failure that carries an operating-system error is answered with its I/O error text
// (os_error_text: "{message} (os error {N})"). A path holding a NUL byte is refused with the text
// of EINVAL before any call is made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "common/result.h"

namespace yx::os {

namespace fs = std::filesystem;

// The absolute path of the existing file or folder `path` names, with every symbolic link on the
// way resolved and "." and ".." removed (realpath). A relative path is taken from the current
// folder. Fails with the I/O error text (a missing file gives "No such file or directory (os
// error 2)").
Result<fs::path> canonical_path(const fs::path& path);

// What `path` leads to, following links.
struct FileFacts {
  bool regular = false;        // a regular file (not a folder, device, pipe or socket)
  bool on_network_fs = false;  // the file lives on a network file system (NFS, SMB/CIFS, AFS, ...)
};

// Whether `path` is absolute by its text: rooted at "/" on Linux; a drive root, a UNC share or a
// verbatim (\\?\) path on Windows.
bool is_absolute_path(const fs::path& path);

// Reads the facts of `path`, following links. Fails with the I/O error text of stat or statfs.
Result<FileFacts> file_facts(const fs::path& path);

// What is at the name `path` itself, not following a link at that name.
enum class NameKind { missing, regular, directory, symlink, other };

// Reads the kind of the name. `missing` when the name, or a folder on its way, does not exist;
// any other failure answers the I/O error text.
Result<NameKind> name_kind(const fs::path& path);

// Creates `path` and every missing parent folder; an existing folder is no failure. Fails with the
// I/O error text (a file in the way gives "File exists (os error 17)" or "Not a directory").
Status create_directories(const fs::path& path);

// The codes of the refusals of the two writes below that are not system errors (a failure's
// code(); a system error carries its own number).
inline constexpr int kLinkAtName = -1;      // a symbolic link is at the name; the text is the system's
inline constexpr int kNotRegularFile = -2;  // something other than a regular file (a pipe, a device) is
                                            // at the name; the text is empty

// Replaces the content of the regular file at `path` with `bytes`, creating it when missing, and
// never writes through a link: the name is opened without following a link there, the opened file
// is checked to be a regular file, and only then truncated and written. A link swapped in after the
// caller's own check is therefore refused too (kLinkAtName), and a pipe or device is never written
// (kNotRegularFile). The bytes are written with write_all (os/file_ops.h); nothing is flushed. After
// a failed write the file holds what was written. Any other failure is the I/O error text.
Status overwrite_regular_file(const fs::path& path, std::span<const std::uint8_t> bytes);

// Creates the file `path` with create_new_file (failing with the already-exists error when
// anything, a link included, is at the name) and writes `bytes` to it in full, without flushing.
// When the write or the close fails, the file it created is removed, so no partial file is left,
// and the I/O error text is answered.
Status create_file_exclusive(const fs::path& path, std::span<const std::uint8_t> bytes);

// The whole content of the file at `path`, not following a link at that name. Fails with the I/O
// error text (a link at the name gives ELOOP's text).
Result<std::string> read_file_no_follow(const fs::path& path);

// Removes the file at `path`. Fails with the I/O error text.
Status remove_file(const fs::path& path);

}  // namespace yx::os
