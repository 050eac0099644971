// FileOps and the file calls on Win32.
//
// Exclusive creation is CreateFileW(CREATE_NEW | FILE_FLAG_OPEN_REPARSE_POINT): it fails with
// ERROR_FILE_EXISTS for any existing name, and a link of that name is never followed. Publication
// is CreateHardLinkW, which never replaces an existing name, or MoveFileExW without
// MOVEFILE_REPLACE_EXISTING for volumes without hard links. Every handle is opened with sharing for
// read, write and delete, so the database engine may keep using a file while it is copied.
//
// Canonical paths come from GetFinalPathNameByHandleW on a handle opened with links followed, so
// they name the final target and always begin with \\?\ (\\?\UNC\ for a network share, a mapped
// drive included). A path that is a network path by its text (\\server\share, \\?\UNC\, \\.\) is
// never opened: canonical_path answers it unchanged and file_facts reports it as on a network file
// system, so the wallpaper checks refuse it before any connection to the share is made.
// "Not following a link" means FILE_FLAG_OPEN_REPARSE_POINT: the reparse point itself is opened,
// and a link is a reparse point whose tag has the name-surrogate bit (symbolic links, junctions).
//
// Files and folders are created with no security attributes: they inherit the access list of the
// folder they are made in. The program's per-user folders are below the user's profile (Roaming
// AppData), whose access list admits only the user (and the system and administrators), so what
// is made there is private without anything set here, and there is nothing to tighten.
#include <windows.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "os/file_ops.h"
#include "os/win32/win_files.h"
#include "os/win32/win_paths.h"

namespace yx::os {
namespace {

using win32::AttributeTag;
using win32::UniqueHandle;

Failure last_error() { return last_os_failure(); }
Failure invalid_name() { return os_failure(ERROR_INVALID_NAME); }

HANDLE handle_of(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

Failure code_failure(DWORD code) { return os_failure(static_cast<int>(code)); }

// Opens an existing file or folder for its attributes only, links followed.
UniqueHandle open_followed(const std::filesystem::path& path) {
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

// Reads the open file to its end, or `limit` bytes at most.
Result<std::string> read_open_file(HANDLE file, std::size_t limit) {
  std::string text;
  char buffer[8192];
  while (text.size() < limit) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(sizeof buffer, limit - text.size()));
    DWORD got = 0;
    if (!ReadFile(file, buffer, want, &got, nullptr)) return last_error();
    if (got == 0) break;
    text.append(buffer, got);
  }
  return text;
}

// Metadata of the file or folder open as `file`, links shown as such when the handle is the link.
Result<Metadata> metadata_of_handle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  AttributeTag tag;
  if (!GetFileInformationByHandle(file, &info) || !read_attribute_tag(file, tag)) return last_error();
  Metadata m;
  if (tag.is_link()) {
    m.kind = ObjectKind::symbolic_link;
  } else if (tag.is_directory()) {
    m.kind = ObjectKind::directory;
  } else if (GetFileType(file) == FILE_TYPE_DISK) {
    m.kind = ObjectKind::regular_file;
  } else {
    m.kind = ObjectKind::other;  // a device or a pipe
  }
  m.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return m;
}

Result<Metadata> metadata_with_flags(const std::filesystem::path& path, DWORD flags) {
  if (win32::holds_nul(path)) return invalid_name();
  // No access rights are asked for: the attributes can be read even from a file locked by others.
  UniqueHandle file = win32::open_path(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags);
  if (!file.valid()) return last_error();
  return metadata_of_handle(file.get());
}

class Win32FileOps final : public FileOps {
 public:
  Result<Metadata> metadata(const std::filesystem::path& path) override {
    return metadata_with_flags(path, 0);
  }

  Result<Metadata> link_metadata(const std::filesystem::path& path) override {
    return metadata_with_flags(path, FILE_FLAG_OPEN_REPARSE_POINT);
  }

  Result<FileHandle> open_read(const std::filesystem::path& path) override {
    if (win32::holds_nul(path)) return invalid_name();
    UniqueHandle file = win32::open_path(path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (!file.valid()) return last_error();
    return reinterpret_cast<FileHandle>(file.release());
  }

  Result<FileHandle> create_new(const std::filesystem::path& path) override { return create_new_file(path); }

  Result<std::size_t> read(FileHandle file, std::span<std::byte> buffer) override {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), std::numeric_limits<DWORD>::max()));
    DWORD got = 0;
    if (!ReadFile(handle_of(file), buffer.data(), wanted, &got, nullptr)) {
      // The writing end of a pipe went away: that is the end of the data, as on POSIX.
      if (GetLastError() == ERROR_BROKEN_PIPE) return std::size_t{0};
      return last_error();
    }
    return std::size_t{got};
  }

  Result<std::size_t> write(FileHandle file, std::span<const std::byte> bytes) override {
    return write_some(file, bytes);
  }

  Status flush(FileHandle file) override { return flush_file(file); }

  Result<std::uint64_t> size(FileHandle file) override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle_of(file), &info)) return last_error();
    return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  }

  Status close(FileHandle file) override { return close_file(file); }

  Status link_no_replace(const std::filesystem::path& existing,
                           const std::filesystem::path& new_name) override {
    if (win32::holds_nul(existing) || win32::holds_nul(new_name)) return invalid_name();
    if (!CreateHardLinkW(win32::long_path(new_name).c_str(), win32::long_path(existing).c_str(), nullptr)) return last_error();
    return {};
  }

  Status rename_no_replace(const std::filesystem::path& from,
                             const std::filesystem::path& to) override {
    if (win32::holds_nul(from) || win32::holds_nul(to)) return invalid_name();
    // Without MOVEFILE_REPLACE_EXISTING the move fails with ERROR_ALREADY_EXISTS when `to` exists.
    if (!MoveFileExW(win32::long_path(from).c_str(), win32::long_path(to).c_str(), MOVEFILE_WRITE_THROUGH)) return last_error();
    return {};
  }

  Status remove(const std::filesystem::path& path) override {
    if (win32::holds_nul(path)) return invalid_name();
    if (!DeleteFileW(win32::long_path(path).c_str())) return last_error();
    return {};
  }

  Status sync_directory(const std::filesystem::path& path) override {
    if (win32::holds_nul(path)) return invalid_name();
    // FlushFileBuffers on a folder handle needs write access; folder entries are journaled by NTFS,
    // so a refusal here costs little, and callers treat this step as best effort.
    UniqueHandle folder = win32::open_path(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING,
                                           FILE_FLAG_BACKUP_SEMANTICS);
    if (!folder.valid()) return last_error();
    if (!FlushFileBuffers(folder.get())) return last_error();
    return {};
  }

  Result<std::vector<std::filesystem::path>> list_folder(const std::filesystem::path& path) override {
    if (win32::holds_nul(path)) return invalid_name();
    return list_folder_entries(path);
  }

  std::uint32_t process_id() override { return GetCurrentProcessId(); }

  bool process_running(std::uint32_t pid) override {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    // No such process answers ERROR_INVALID_PARAMETER; a refusal means it exists.
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
  }
};

}  // namespace

bool is_already_exists(int code) { return code > 0 && win32::is_already_exists_code(static_cast<DWORD>(code)); }

Failure already_exists_error() { return os_failure(ERROR_FILE_EXISTS); }

bool is_not_found(int code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

Result<FileHandle> create_new_file(const std::filesystem::path& path) {
  if (win32::holds_nul(path)) return invalid_name();
  UniqueHandle file =
      win32::open_path(path, GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (!file.valid()) return last_error();
  return reinterpret_cast<FileHandle>(file.release());
}

Result<std::size_t> write_some(FileHandle file, std::span<const std::byte> bytes) {
  // One WriteFile takes at most a DWORD's worth; 1 GiB pieces stay well inside it.
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 0x40000000u));
  DWORD written = 0;
  if (!WriteFile(handle_of(file), bytes.data(), wanted, &written, nullptr)) return last_error();
  return std::size_t{written};
}

Status flush_file(FileHandle file) {
  if (!FlushFileBuffers(handle_of(file))) return last_error();
  return {};
}

Status close_file(FileHandle file) {
  if (!CloseHandle(handle_of(file))) return last_error();
  return {};
}

FileOps& system_file_ops() {
  static Win32FileOps ops;
  return ops;
}

Status create_directories(const std::filesystem::path& path) {
  if (win32::holds_nul(path)) return invalid_name();
  if (DWORD error = win32::create_directories(path); error != 0) return os_failure(static_cast<int>(error));
  return {};
}

Result<bool> make_private(const std::filesystem::path& path) {
  if (win32::holds_nul(path)) return invalid_name();
  return false;  // private by the profile's access list (see above)
}

Result<std::string> read_file_start(const std::filesystem::path& path, std::size_t limit) {
  if (win32::holds_nul(path)) return invalid_name();
  UniqueHandle file = win32::open_path(path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (!file.valid()) return last_error();
  return read_open_file(file.get(), limit);
}

Result<PartFile> PartFile::create(const std::filesystem::path& path) {
  if (win32::holds_nul(path)) return os_failure(ERROR_INVALID_NAME);
  if (!DeleteFileW(win32::long_path(path).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return last_os_failure();
  auto file = create_new_file(path);
  if (!file) return std::move(file).take_failure();
  return PartFile(*file);
}

Status replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (win32::holds_nul(from) || win32::holds_nul(to)) return os_failure(ERROR_INVALID_NAME);
  if (!MoveFileExW(win32::long_path(from).c_str(), win32::long_path(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return last_os_failure();
  return {};
}

void remove_file_quietly(const std::filesystem::path& path) {
  if (!win32::holds_nul(path)) DeleteFileW(win32::long_path(path).c_str());
}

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
  if (!file.valid()) return last_error();
  std::wstring resolved = final_path(file.get());
  if (resolved.empty()) return last_error();
  return fs::path(std::move(resolved));
}

Result<FileFacts> file_facts(const fs::path& path) {
  if (win32::holds_nul(path)) return code_failure(ERROR_INVALID_NAME);
  if (win32::is_network_path(path.native())) return FileFacts{false, true};
  UniqueHandle file = open_followed(path);
  if (!file.valid()) return last_error();
  AttributeTag tag;
  if (!read_attribute_tag(file.get(), tag)) return last_error();
  // A drive letter mapped to a share looks local by its text; the final path tells.
  std::wstring resolved = final_path(file.get());
  if (resolved.empty()) return last_error();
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
  if (!read_attribute_tag(file.get(), tag)) return last_error();
  if (tag.is_link()) return NameKind::symlink;
  if (tag.is_directory()) return NameKind::directory;
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return NameKind::other;
  return NameKind::regular;
}

Result<std::string> read_file_no_follow(const fs::path& path) {
  if (win32::holds_nul(path)) return code_failure(ERROR_INVALID_NAME);
  UniqueHandle file = win32::open_path(path, GENERIC_READ, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (!file.valid()) return last_error();
  AttributeTag tag;
  if (!read_attribute_tag(file.get(), tag)) return last_error();
  // The link itself has no content to read; its target is never read through it.
  if (tag.is_link()) return code_failure(ERROR_CANT_RESOLVE_FILENAME);
  return read_open_file(file.get(), std::string::npos);
}

Status remove_file(const fs::path& path) {
  if (win32::holds_nul(path)) return code_failure(ERROR_INVALID_NAME);
  if (!DeleteFileW(win32::long_path(path).c_str())) return last_error();
  return {};
}


}  // namespace yx::os

namespace yx::win32 {

std::wstring long_path(const std::filesystem::path& path) {
  const std::wstring& native = path.native();
  // 248: CreateDirectoryW's limit leaves room for an 8.3 file name below the folder.
  if (native.size() < 248 || native.starts_with(L"\\\\?\\") || native.starts_with(L"\\\\.\\")) return native;
  const DWORD needed = GetFullPathNameW(native.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return native;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(native.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return native;
  full.resize(length);
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
  if (full.size() >= 3 && full[1] == L':') return L"\\\\?\\" + full;
  return native;
}

DWORD create_directories(const std::filesystem::path& path) {
  if (CreateDirectoryW(win32::long_path(path).c_str(), nullptr)) return 0;
  DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) {
    const DWORD attributes = GetFileAttributesW(win32::long_path(path).c_str());
    const bool is_folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    return is_folder ? 0 : ERROR_ALREADY_EXISTS;
  }
  if (error != ERROR_PATH_NOT_FOUND) return error;
  // A parent is missing: make it first, then this one. A path that has no parent left (a drive
  // root that does not exist) answers the original error.
  const std::filesystem::path parent = path.parent_path();
  if (parent.empty() || parent == path) return error;
  if (DWORD parent_error = win32::create_directories(parent); parent_error != 0) return parent_error;
  if (CreateDirectoryW(win32::long_path(path).c_str(), nullptr)) return 0;
  error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) return win32::create_directories(path);  // made meanwhile by someone else
  return error;
}

}  // namespace yx::win32
