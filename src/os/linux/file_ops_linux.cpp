// FileOps and the file calls on POSIX (Linux).
//
// Exclusive creation is open(O_CREAT | O_EXCL | O_NOFOLLOW): it fails with EEXIST for any existing
// name, a dangling symbolic link included, so a planted link is never written through. Publication
// without replacement is link(), which fails with EEXIST when the new name exists, or
// renameat2(RENAME_NOREPLACE) for file systems without hard links. A plain rename() is never used:
// it would silently replace a file that appeared after the caller last looked.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "os/file_ops.h"

namespace yx::os {
namespace {

Failure last_error() { return os_failure(errno); }

Metadata metadata_of(const struct stat& st) {
  Metadata m;
  if (S_ISREG(st.st_mode)) {
    m.kind = ObjectKind::regular_file;
  } else if (S_ISDIR(st.st_mode)) {
    m.kind = ObjectKind::directory;
  } else if (S_ISLNK(st.st_mode)) {
    m.kind = ObjectKind::symbolic_link;
  } else {
    m.kind = ObjectKind::other;
  }
  m.size = static_cast<std::uint64_t>(st.st_size);
  return m;
}

int fd_of(FileHandle file) { return static_cast<int>(file); }

class PosixFileOps final : public FileOps {
 public:
  Result<Metadata> metadata(const std::filesystem::path& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return last_error();
    return metadata_of(st);
  }

  Result<Metadata> link_metadata(const std::filesystem::path& path) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return last_error();
    return metadata_of(st);
  }

  Result<FileHandle> open_read(const std::filesystem::path& path) override {
    int fd;
    do {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return last_error();
    return FileHandle{fd};
  }

  Result<FileHandle> create_new(const std::filesystem::path& path) override { return create_new_file(path); }

  Result<std::size_t> read(FileHandle file, std::span<std::byte> buffer) override {
    for (;;) {
      ssize_t n = ::read(fd_of(file), buffer.data(), buffer.size());
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return last_error();
    }
  }

  Result<std::size_t> write(FileHandle file, std::span<const std::byte> bytes) override {
    return write_some(file, bytes);
  }

  Status flush(FileHandle file) override { return flush_file(file); }

  Result<std::uint64_t> size(FileHandle file) override {
    struct stat st;
    if (::fstat(fd_of(file), &st) != 0) return last_error();
    return static_cast<std::uint64_t>(st.st_size);
  }

  Status close(FileHandle file) override { return close_file(file); }

  Status link_no_replace(const std::filesystem::path& existing,
                           const std::filesystem::path& new_name) override {
    if (::link(existing.c_str(), new_name.c_str()) != 0) return last_error();
    return {};
  }

  Status rename_no_replace(const std::filesystem::path& from,
                             const std::filesystem::path& to) override {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
      return last_error();
    return {};
  }

  Status remove(const std::filesystem::path& path) override {
    if (::unlink(path.c_str()) != 0) return last_error();
    return {};
  }

  Status create_directories(const std::filesystem::path& path) override {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return os_failure(ec.value());
    return {};
  }

  Status sync_directory(const std::filesystem::path& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return last_error();
    Status status;
    if (::fsync(fd) != 0) status = last_error();
    ::close(fd);
    return status;
  }

  Result<std::vector<std::filesystem::path>> list_folder(const std::filesystem::path& path) override {
    return list_folder_entries(path);
  }

  std::uint32_t process_id() override { return static_cast<std::uint32_t>(::getpid()); }

  bool process_running(std::uint32_t pid) override {
    // Signal 0 only asks whether the process exists; EPERM means it does, as another user's.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
  }
};

}  // namespace

bool is_already_exists(int code) { return code == EEXIST; }

Failure already_exists_error() { return os_failure(EEXIST); }

bool is_not_found(int code) { return code == ENOENT; }

Result<FileHandle> create_new_file(const std::filesystem::path& path) {
  // A NUL would cut the name short in the C call.
  if (path.native().find('\0') != std::string::npos) return os_failure(EINVAL);
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return last_error();
  return FileHandle{fd};
}

Result<std::size_t> write_some(FileHandle file, std::span<const std::byte> bytes) {
  for (;;) {
    ssize_t n = ::write(fd_of(file), bytes.data(), bytes.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return last_error();
  }
}

Status flush_file(FileHandle file) {
  if (::fsync(fd_of(file)) != 0) return last_error();
  return {};
}

Status close_file(FileHandle file) {
  // Linux releases the descriptor even when close reports an error, so it is never retried.
  if (::close(fd_of(file)) != 0 && errno != EINTR) return last_error();
  return {};
}

FileOps& system_file_ops() {
  static PosixFileOps ops;
  return ops;
}

}  // namespace yx::os
