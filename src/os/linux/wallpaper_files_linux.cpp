#include "os/wallpaper_files.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "os/file_ops.h"
#include "os/os_error.h"

namespace yx::os {
namespace {

// std::filesystem::path may hold a NUL that the C calls would silently cut the name at.
bool holds_nul(const fs::path& path) { return path.native().find('\0') != std::string::npos; }

Failure nul_failure() { return os_failure(EINVAL); }

// Kernel file-system types that live on another machine. FUSE mounts (sshfs and the like) cannot be
// told apart from local FUSE file systems, so they count as local.
bool is_network_fs_type(std::uint32_t type) {
  switch (type) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
    case AFS_SUPER_MAGIC:
    case AFS_FS_MAGIC:
    case CODA_SUPER_MAGIC:
    case NCP_SUPER_MAGIC:
    case V9FS_MAGIC:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool is_absolute_path(const fs::path& path) { return path.is_absolute(); }

Result<fs::path> canonical_path(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return last_os_failure();
  return fs::path(resolved.get());
}

Result<FileFacts> file_facts(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return last_os_failure();
  struct statfs sfs {};
  if (::statfs(path.c_str(), &sfs) != 0) return last_os_failure();
  return FileFacts{S_ISREG(st.st_mode), is_network_fs_type(static_cast<std::uint32_t>(sfs.f_type))};
}

Result<NameKind> name_kind(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return NameKind::missing;
    return last_os_failure();
  }
  if (S_ISLNK(st.st_mode)) return NameKind::symlink;
  if (S_ISDIR(st.st_mode)) return NameKind::directory;
  if (S_ISREG(st.st_mode)) return NameKind::regular;
  return NameKind::other;
}

Status create_directories(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return os_failure(ec.value());
  return {};
}

Status overwrite_regular_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  if (holds_nul(path)) return nul_failure();
  // No O_TRUNC: nothing may be cut before the opened file is known to be a regular file.
  // O_NONBLOCK keeps a pipe at the name from blocking the open; it means nothing for regular files.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == ELOOP) return fail(last_os_error_text(), kLinkAtName);
    return last_os_failure();
  }
  const FileHandle file = fd;
  struct stat st {};
  Status written;
  if (::fstat(fd, &st) != 0)
    written = last_os_failure();
  else if (!S_ISREG(st.st_mode))
    written = fail("", kNotRegularFile);
  else if (::ftruncate(fd, 0) != 0)
    written = last_os_failure();
  else
    written = write_all(file, std::as_bytes(bytes));
  // A delayed write error shows up in close.
  Status closed = close_file(file);
  if (!written) return written;
  return closed;
}

Result<std::string> read_file_no_follow(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return last_os_failure();
  std::string text;
  char buf[4096];
  Status read;
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read = last_os_failure();
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!read) return std::move(read).take_failure();
  return text;
}

Status remove_file(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  if (::unlink(path.c_str()) != 0) return last_os_failure();
  return {};
}

}  // namespace yx::os
