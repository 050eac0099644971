// FileOps and the file calls on POSIX (Linux).
//
// Exclusive creation is open(O_CREAT | O_EXCL | O_NOFOLLOW): it fails with EEXIST for any existing
// name, a dangling symbolic link included, so a planted link is never written through. Publication
// without replacement is link(), which fails with EEXIST when the new name exists, or
// renameat2(RENAME_NOREPLACE) for file systems without hard links. A plain rename() replaces only
// where the caller asks for it (replace_file), never to publish a copy.
//
// Files are created 0600 and folders 0700: the process's file-creation mask can only take bits
// away, so they are the user's alone whatever it is.
#include <fcntl.h>
#include <ftw.h>
#include <linux/magic.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "os/file_ops.h"

namespace yx::os {
namespace {

constexpr mode_t kPrivateFile = 0600;
constexpr mode_t kPrivateFolder = 0700;

Failure last_error() { return os_failure(errno); }

// std::filesystem::path may hold a NUL that the C calls would silently cut the name at.
bool holds_nul(const fs::path& path) { return path.native().find('\0') != std::string::npos; }

Failure nul_failure() { return os_failure(EINVAL); }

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
  Result<Metadata> metadata(const fs::path& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return last_error();
    return metadata_of(st);
  }

  Result<Metadata> link_metadata(const fs::path& path) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return last_error();
    return metadata_of(st);
  }

  Result<FileHandle> open_read(const fs::path& path) override {
    int fd;
    do {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return last_error();
    return FileHandle{fd};
  }

  Result<FileHandle> create_new(const fs::path& path) override { return create_new_file(path); }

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

  Status link_no_replace(const fs::path& existing, const fs::path& new_name) override {
    if (::link(existing.c_str(), new_name.c_str()) != 0) return last_error();
    return {};
  }

  Status rename_no_replace(const fs::path& from, const fs::path& to) override {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) return last_error();
    return {};
  }

  Status remove(const fs::path& path) override {
    if (::unlink(path.c_str()) != 0) return last_error();
    return {};
  }

  Status sync_directory(const fs::path& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return last_error();
    Status status;
    if (::fsync(fd) != 0) status = last_error();
    ::close(fd);
    return status;
  }

  Result<std::vector<fs::path>> list_folder(const fs::path& path) override { return list_folder_entries(path); }

  std::uint32_t process_id() override { return static_cast<std::uint32_t>(::getpid()); }

  bool process_running(std::uint32_t pid) override {
    // Signal 0 only asks whether the process exists; EPERM means it does, as another user's.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
  }
};

// mkdir that takes an existing folder (or a link to one) as done. Answers 0 or the error number;
// something else at the name is ENOTDIR.
int make_folder(const fs::path& path) {
  if (::mkdir(path.c_str(), kPrivateFolder) == 0) return 0;
  const int error = errno;
  if (error != EEXIST) return error;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// The folder and, when one is missing, its parents first. Folders that exist are not touched.
int make_folders(const fs::path& path) {
  const int error = make_folder(path);
  if (error != ENOENT) return error;
  const fs::path parent = path.parent_path();
  if (parent.empty() || parent == path) return error;
  if (const int parent_error = make_folders(parent); parent_error != 0) return parent_error;
  return make_folder(path);
}

// Takes the group's and others' bits off one entry of a walk; links and what cannot be changed are
// passed over (the walk goes on).
int take_others_bits(const char* path, const struct stat* st, int type, struct FTW*) {
  if ((type == FTW_F || type == FTW_D || type == FTW_DP) && (st->st_mode & 077) != 0)
    ::chmod(path, st->st_mode & 07700);
  return 0;
}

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

// Reads the file open as `fd` to its end, or `limit` bytes at most.
Result<std::string> read_open_file(int fd, std::size_t limit) {
  std::string text;
  char buf[4096];
  while (text.size() < limit) {
    const std::size_t want = std::min(sizeof buf, limit - text.size());
    ssize_t n = ::read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_error();
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

Result<std::string> read_file(const fs::path& path, int flags, std::size_t limit) {
  if (holds_nul(path)) return nul_failure();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags);
  if (fd < 0) return last_error();
  auto text = read_open_file(fd, limit);
  ::close(fd);
  return text;
}

}  // namespace

bool is_already_exists(int code) { return code == EEXIST; }

Failure already_exists_error() { return os_failure(EEXIST); }

bool is_not_found(int code) { return code == ENOENT; }

Result<FileHandle> create_new_file(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFile);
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

Status create_directories(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  if (const int error = make_folders(path); error != 0) return os_failure(error);
  return {};
}

Result<bool> make_private(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return false;
    return last_error();
  }
  if (!S_ISDIR(st.st_mode)) return os_failure(ENOTDIR);
  if ((st.st_mode & 077) == 0) return false;
  // Everything below first, the folder itself last: a walk cut short by the end of the process is
  // made again at the next start, since the folder still shows it was not done.
  ::nftw(path.c_str(), take_others_bits, 16, FTW_PHYS | FTW_DEPTH);
  if (::chmod(path.c_str(), st.st_mode & 07700) != 0) return last_error();
  return true;
}

Result<PartFile> PartFile::create(const fs::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return last_os_failure();
  auto file = create_new_file(path);
  if (!file) return std::move(file).take_failure();
  return PartFile(*file);
}

Status replace_file(const fs::path& from, const fs::path& to) {
  if (holds_nul(from) || holds_nul(to)) return nul_failure();
  if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
  return {};
}

void remove_file_quietly(const fs::path& path) {
  if (!holds_nul(path)) ::unlink(path.c_str());
}

Status remove_file(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  if (::unlink(path.c_str()) != 0) return last_error();
  return {};
}

Result<std::string> read_file_no_follow(const fs::path& path) {
  return read_file(path, O_NOFOLLOW, std::string::npos);
}

Result<std::string> read_file_start(const fs::path& path, std::size_t limit) { return read_file(path, 0, limit); }

bool is_absolute_path(const fs::path& path) { return path.is_absolute(); }

Result<fs::path> canonical_path(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return last_error();
  return fs::path(resolved.get());
}

Result<FileFacts> file_facts(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return last_error();
  struct statfs sfs {};
  if (::statfs(path.c_str(), &sfs) != 0) return last_error();
  return FileFacts{S_ISREG(st.st_mode), is_network_fs_type(static_cast<std::uint32_t>(sfs.f_type))};
}

Result<NameKind> name_kind(const fs::path& path) {
  if (holds_nul(path)) return nul_failure();
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return NameKind::missing;
    return last_error();
  }
  if (S_ISLNK(st.st_mode)) return NameKind::symlink;
  if (S_ISDIR(st.st_mode)) return NameKind::directory;
  if (S_ISREG(st.st_mode)) return NameKind::regular;
  return NameKind::other;
}

}  // namespace yx::os
