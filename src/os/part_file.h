// The temporary file of a download and the file steps around it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>

#include "common/result.h"
#include "os/file_ops.h"

namespace yx::os {

// A file open for writing only. Closed by close() or by its destructor.
class PartFile {
 public:
  // Creates `path` afresh for writing: a leftover of that name is removed first, then the file is
  // created exclusively (never through a symbolic link), so a download always starts at byte 0.
  // Errors: the I/O error text.
  static Result<PartFile> create(const std::filesystem::path& path);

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
Status replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Deletes the file if it is there; the outcome is not reported.
void remove_file_quietly(const std::filesystem::path& path);

}  // namespace yx::os
