// The program's own executable file: where it is, and putting a newer one in its place (an update).
//
// Linux back end only: on Windows an update runs the release's installer instead of replacing the
// file itself.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>

#include "common/result.h"
#include "os/file_ops.h"

namespace yx::os {

// The absolute path of the running program's executable, links resolved. Resolve it at start-up:
// once the file has been replaced, the system names the old, deleted file instead.
Result<std::filesystem::path> current_executable();

// The code of the failure of replacing an executable that is not this user's to replace.
inline constexpr int kNotTheUsersFile = 0x55504454;  // "UPDT"

// A newer version of an executable, written beside it and then put in its place in one step, so
// the file is at every moment either the whole old program or the whole new one. The running
// process keeps the old file's contents; the next start runs the new one.
class ExecutableReplacement {
 public:
  // Checks that `executable` is a regular file of this user in a folder this user may write, then
  // creates ".{name}.update-{pid}.part" beside it, exclusively (never through a link, never over
  // a name). Errors: "{executable} is not yours to replace: update it the way it was installed"
  // (code kNotTheUsersFile) for a file or folder of another user or of the system, which is never
  // worked around; otherwise the I/O error text.
  static Result<ExecutableReplacement> begin(const std::filesystem::path& executable);

  ExecutableReplacement(ExecutableReplacement&& other) noexcept;
  ExecutableReplacement& operator=(ExecutableReplacement&&) = delete;
  // Removes the new file unless it was committed.
  ~ExecutableReplacement();

  // Appends `bytes` to the new file. Errors: the I/O error text.
  Status write(std::span<const std::byte> bytes);

  // Makes the new file executable (mode 0755), flushes it to the disk, renames it over the
  // executable and flushes the folder (best effort). Call once. Errors: the I/O error text; the
  // executable is then unchanged and the new file is removed by the destructor.
  Status commit();

  const std::filesystem::path& part_path() const { return part_; }

  // Removes the new files that replacements of `executable` left beside it when their process was
  // killed (those of running processes stay). Failures are passed over.
  static void remove_leftovers(const std::filesystem::path& executable);

 private:
  ExecutableReplacement(std::filesystem::path executable, std::filesystem::path part, FileHandle file)
      : executable_(std::move(executable)), part_(std::move(part)), file_(file) {}

  std::filesystem::path executable_;
  std::filesystem::path part_;
  FileHandle file_ = kNoFile;
  bool committed_ = false;
};

}  // namespace yx::os
