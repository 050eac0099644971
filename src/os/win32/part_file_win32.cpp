// The download's temporary file on Win32. The file is held as a C run-time descriptor made from
// the Win32 handle (_open_osfhandle), which the descriptor owns and _close releases.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include "os/os_error.h"
#include "os/part_file.h"
#include "os/win32/win_files.h"

namespace yx::os {
namespace {

Failure last_failure() { return fail(last_os_error_text()); }
HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

Result<PartFile> PartFile::create(const std::filesystem::path& path) {
  if (win32::holds_nul(path)) return fail(os_error_text(ERROR_INVALID_NAME));
  if (!DeleteFileW(win32::long_path(path).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return last_failure();
  // CREATE_NEW with FILE_FLAG_OPEN_REPARSE_POINT: a link planted at the name is never written through.
  HANDLE file = CreateFileW(win32::long_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_failure();
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    return fail(os_error_text(ERROR_TOO_MANY_OPEN_FILES));
  }
  return PartFile(fd);
}

PartFile::PartFile(PartFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

PartFile::~PartFile() { close(); }

Status PartFile::write_all(std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(handle_of(fd_), bytes.data(), chunk, &written, nullptr)) return last_failure();
    if (written == 0) return fail("failed to write whole buffer");
    bytes = bytes.subspan(written);
  }
  return {};
}

Status PartFile::flush() {
  if (!FlushFileBuffers(handle_of(fd_))) return last_failure();
  return {};
}

void PartFile::close() {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
}

Status replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (win32::holds_nul(from) || win32::holds_nul(to)) return fail(os_error_text(ERROR_INVALID_NAME));
  if (!MoveFileExW(win32::long_path(from).c_str(), win32::long_path(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return last_failure();
  return {};
}

void remove_file_quietly(const std::filesystem::path& path) {
  if (!win32::holds_nul(path)) DeleteFileW(win32::long_path(path).c_str());
}

}  // namespace yx::os
