// The download's temporary file on Win32, held as a Win32 file handle.
#include <windows.h>

#include "os/os_error.h"
#include "os/part_file.h"
#include "os/win32/win_files.h"

namespace yx::os {

Result<PartFile> PartFile::create(const std::filesystem::path& path) {
  if (win32::holds_nul(path)) return os_failure(ERROR_INVALID_NAME);
  // Clears a leftover file of that name first. Finding none is the normal case, while any other
  // error, such as a sharing violation, ends the call before create_new_file runs.
  if (!DeleteFileW(win32::long_path(path).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return last_os_failure();
  auto file = create_new_file(path);
  if (!file) return std::move(file).take_failure();
  return PartFile(*file);
}

Status replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (win32::holds_nul(from) || win32::holds_nul(to)) return os_failure(ERROR_INVALID_NAME);
  // Without MOVEFILE_COPY_ALLOWED both paths must be on the same volume, and write-through makes
  // the call wait until the move is on disk.
  if (!MoveFileExW(win32::long_path(from).c_str(), win32::long_path(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return last_os_failure();
  return {};
}

void remove_file_quietly(const std::filesystem::path& path) {
  if (!win32::holds_nul(path)) DeleteFileW(win32::long_path(path).c_str());
}

}  // namespace yx::os
