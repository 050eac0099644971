// The wallpaper overlay's file calls on Win32.
//
// Canonical paths come from GetFinalPathNameByHandleW on a handle opened with links followed, so
// they name the final target and always begin with \\?\ (\\?\UNC\ for a network share, a mapped
// drive included). A path that is a network path by its text (\\server\share, \\?\UNC\, \\.\) is
// never opened: canonical_path answers it unchanged and file_facts reports it as on a network file
// system, so the wallpaper checks refuse it before any connection to the share is made.
// "Not following a link" means FILE_FLAG_OPEN_REPARSE_POINT: the reparse point itself is opened,
// and a link is a reparse point whose tag has the name-surrogate bit (symbolic links, junctions).
#include <windows.h>

#include <vector>

#include "os/os_error.h"
#include "os/file_ops.h"
#include "os/wallpaper_files.h"
#include "os/win32/win_files.h"
#include "os/win32/win_paths.h"

namespace yx::os {
namespace {

using win32::AttributeTag;
using win32::UniqueHandle;

Failure code_failure(DWORD code) { return os_failure(static_cast<int>(code)); }
Failure last_failure() { return last_os_failure(); }

// Opens an existing file or folder for its attributes only, links followed.
UniqueHandle open_followed(const fs::path& path) {
  return win32::open_path(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
}

// The final path of an open file, flags 0 (normalised name, DOS volume name). Empty on failure.
std::wstring final_path(HANDLE file) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (n == 0) return {};
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(n);  // n counts the terminating NUL when the buffer was too small
  }
}

}  // namespace

bool is_absolute_path(const fs::path& path) {
  // "C:" alone or "C:name" is relative to that drive's current folder.
  const std::wstring& text = path.native();
  switch (win32::prefix_kind(text)) {
    case win32::PrefixKind::drive:
      return text.size() > 2 && (text[2] == L'\\' || text[2] == L'/');
    case win32::PrefixKind::none:
      return false;
    default:
      return true;
  }
}

Result<fs::path> canonical_path(const fs::path& path) {
  if (win32::holds_nul(path)) return code_failure(ERROR_INVALID_NAME);
  if (win32::is_network_path(path.native())) return path;
  UniqueHandle file = open_followed(path);
  if (!file.valid()) return last_failure();
  std::wstring resolved = final_path(file.get());
  if (resolved.empty()) return last_failure();
  return fs::path(std::move(resolved));
}

Result<FileFacts> file_facts(const fs::path& path) {
  if (win32::holds_nul(path)) return code_failure(ERROR_INVALID_NAME);
  if (win32::is_network_path(path.native())) return FileFacts{false, true};
  UniqueHandle file = open_followed(path);
  if (!file.valid()) return last_failure();
  AttributeTag tag;
  if (!read_attribute_tag(file.get(), tag)) return last_failure();
  // A drive letter mapped to a share looks local by its text; the final path tells.
  std::wstring resolved = final_path(file.get());
  if (resolved.empty()) return last_failure();
  return FileFacts{tag.is_regular(), win32::is_network_path(resolved)};
}

Result<NameKind> name_kind(const fs::path& path) {
  if (win32::holds_nul(path)) return code_failure(ERROR_INVALID_NAME);
  UniqueHandle file = win32::open_path(path, 0, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  if (!file.valid()) {
    const DWORD error = GetLastError();
    if (win32::is_not_found_code(error)) return NameKind::missing;
    return code_failure(error);
  }
  AttributeTag tag;
  if (!read_attribute_tag(file.get(), tag)) return last_failure();
  if (tag.is_link()) return NameKind::symlink;
  if (tag.is_directory()) return NameKind::directory;
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return NameKind::other;
  return NameKind::regular;
}

Status create_directories(const fs::path& path) { return system_file_ops().create_directories(path); }

Status overwrite_regular_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  if (win32::holds_nul(path)) return code_failure(ERROR_INVALID_NAME);
  // OPEN_ALWAYS, not CREATE_ALWAYS: nothing may be cut before the opened file is known to be a
  // regular file. FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, never its target.
  UniqueHandle file = win32::open_path(path, GENERIC_WRITE, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (!file.valid()) return last_failure();
  AttributeTag tag;
  if (!read_attribute_tag(file.get(), tag)) return last_failure();
  if (tag.is_link()) return fail(os_error_text(ERROR_CANT_RESOLVE_FILENAME), kLinkAtName);
  if (!tag.is_regular() || GetFileType(file.get()) != FILE_TYPE_DISK) return fail("", kNotRegularFile);
  FILE_END_OF_FILE_INFO end{};  // size 0
  if (!SetFileInformationByHandle(file.get(), FileEndOfFileInfo, &end, sizeof end)) return last_failure();
  if (Status written = write_all(reinterpret_cast<FileHandle>(file.get()), std::as_bytes(bytes)); !written)
    return written;
  if (DWORD code = file.close(); code != 0) return code_failure(code);
  return {};
}

Result<std::string> read_file_no_follow(const fs::path& path) {
  if (win32::holds_nul(path)) return code_failure(ERROR_INVALID_NAME);
  UniqueHandle file = win32::open_path(path, GENERIC_READ, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (!file.valid()) return last_failure();
  AttributeTag tag;
  if (!read_attribute_tag(file.get(), tag)) return last_failure();
  // The link itself has no content to read; its target is never read through it.
  if (tag.is_link()) return code_failure(ERROR_CANT_RESOLVE_FILENAME);
  std::string text;
  char buffer[8192];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return last_failure();
    if (got == 0) break;
    text.append(buffer, got);
  }
  return text;
}

Status remove_file(const fs::path& path) {
  if (win32::holds_nul(path)) return code_failure(ERROR_INVALID_NAME);
  if (!DeleteFileW(win32::long_path(path).c_str())) return last_failure();
  return {};
}

}  // namespace yx::os
