// Small helpers shared by the Windows file calls: an owning handle, the NUL check on paths, and the
// link and regular-file rules read from an open handle.
#pragma once

#include <windows.h>

#include <filesystem>
#include <utility>

namespace yx::win32 {

// Closes the handle when it goes out of scope, unless `release` or `close` took it first.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h) : h_(h) {}
  UniqueHandle(UniqueHandle&& other) noexcept : h_(std::exchange(other.h_, INVALID_HANDLE_VALUE)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      h_ = std::exchange(other.h_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }
  // Closes now and answers 0, or the error code of a failed CloseHandle.
  DWORD close() {
    if (!valid()) return 0;
    const BOOL closed = CloseHandle(release());
    return closed ? 0 : GetLastError();
  }

 private:
  void reset() {
    if (valid()) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// True when `path` holds a NUL, at which a Windows call would silently cut the name. Such paths
// are refused with ERROR_INVALID_NAME before any call.
inline bool holds_nul(const std::filesystem::path& path) {
  return path.native().find(L'\0') != std::wstring::npos;
}

// The form of `path` to hand to a Windows file call: the path itself, or, when it is too long for
// the classic limit (MAX_PATH), its full path in the verbatim form (\\?\C:\..., \\?\UNC\...),
// which the file calls take up to 32,767 characters long without a long-path manifest.
std::wstring long_path(const std::filesystem::path& path);

// CreateFileW with share mode read, write and delete and no security attributes. The handle is
// invalid on failure; GetLastError tells why.
inline UniqueHandle open_path(const std::filesystem::path& path, DWORD access, DWORD disposition,
                              DWORD flags) {
  return UniqueHandle(CreateFileW(long_path(path).c_str(), access, kShareAll, nullptr, disposition, flags, nullptr));
}

// Attribute bits and reparse tag of an open file.
struct AttributeTag {
  DWORD attributes = 0;
  DWORD reparse_tag = 0;

  // A symbolic link or junction: a reparse point whose tag has the name-surrogate bit.
  bool is_link() const {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(reparse_tag);
  }
  bool is_directory() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  // The regular-file rule: not a folder and not a link.
  bool is_regular() const { return !is_directory() && !is_link(); }
};

// Reads the attribute bits and reparse tag of `file`. False on failure (GetLastError tells why).
inline bool read_attribute_tag(HANDLE file, AttributeTag& out) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info)) return false;
  out.attributes = info.FileAttributes;
  out.reparse_tag = info.ReparseTag;
  return true;
}

// The Windows errors that say a name does not exist: file not found, path not found, invalid
// drive, network path not found, network name not found.
inline bool is_not_found_code(DWORD code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_DRIVE ||
         code == ERROR_BAD_NETPATH || code == ERROR_BAD_NET_NAME;
}

// The Windows errors that say a name is taken.
inline bool is_already_exists_code(DWORD code) {
  return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
}

// Creates `path` and its missing parents with CreateDirectoryW. An existing folder is success;
// answers 0 or the Windows error code (ERROR_ALREADY_EXISTS when a file is in the way).
DWORD create_directories(const std::filesystem::path& path);

}  // namespace yx::win32
