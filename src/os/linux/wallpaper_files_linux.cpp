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

#include "os/os_error.h"

namespace yx::os {
namespace {

// std::filesystem::path may hold a NUL that the C calls would silently cut the name at.
bool holds_nul(const fs::path& path) { return path.native().find('\0') != std::string::npos; }

Failure nul_failure() { return fail(os_error_text(EINVAL)); }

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

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { if (fd_ >= 0) ::close(fd_); }
  int get() const { return fd_; }
  // Closes now and answers close's errno (0 on success): a delayed write error shows up here.
  int close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Writes every byte, repeating interrupted and short writes. Answers an empty text on success.
std::string write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_os_error_text();
    }
    if (n == 0) return "failed to write whole buffer";
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

WriteOutcome io_failure(std::string text) { return {WriteRefusal::io_error, std::move(text)}; }

}  // namespace

bool is_absolute_path(const fs::path& path) { return path.is_absolute(); }

Result<fs::path> canonical_path(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return fail(last_os_error_text());
  return fs::path(resolved.get());
}

Result<FileFacts> file_facts(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(last_os_error_text());
  struct statfs sfs {};
  if (::statfs(path.c_str(), &sfs) != 0) return fail(last_os_error_text());
  return FileFacts{S_ISREG(st.st_mode), is_network_fs_type(static_cast<std::uint32_t>(sfs.f_type))};
}

Result<NameKind> name_kind(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return NameKind::missing;
    return fail(last_os_error_text());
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
  if (ec) return fail(os_error_text(ec.value()));
  return {};
}

WriteOutcome overwrite_regular_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  if (holds_nul(path)) return io_failure(os_error_text(EINVAL));
  // No O_TRUNC: nothing may be cut before the opened file is known to be a regular file.
  // O_NONBLOCK keeps a pipe at the name from blocking the open; it means nothing for regular files.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  if (fd.get() < 0) {
    if (errno == ELOOP) return {WriteRefusal::symlink, last_os_error_text()};
    return io_failure(last_os_error_text());
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return io_failure(last_os_error_text());
  if (!S_ISREG(st.st_mode)) return {WriteRefusal::not_regular, {}};
  if (::ftruncate(fd.get(), 0) != 0) return io_failure(last_os_error_text());
  if (std::string error = write_all(fd.get(), bytes); !error.empty()) return io_failure(error);
  if (int code = fd.close(); code != 0) return io_failure(os_error_text(code));
  return {};
}

WriteOutcome create_file_exclusive(const fs::path& path, std::span<const std::uint8_t> bytes) {
  if (holds_nul(path)) return io_failure(os_error_text(EINVAL));
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) {
    if (errno == EEXIST) return {WriteRefusal::already_exists, last_os_error_text()};
    return io_failure(last_os_error_text());
  }
  std::string error = write_all(fd.get(), bytes);
  if (int code = fd.close(); code != 0 && error.empty()) error = os_error_text(code);
  if (!error.empty()) {
    // A half-written file would later be taken for a complete one.
    ::unlink(path.c_str());
    return io_failure(std::move(error));
  }
  return {};
}

Result<std::string> read_file_no_follow(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return fail(last_os_error_text());
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(last_os_error_text());
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

Status remove_file(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  if (::unlink(path.c_str()) != 0) return fail(last_os_error_text());
  return {};
}

}  // namespace yx::os
