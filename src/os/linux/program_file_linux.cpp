// The program's executable on Linux: /proc/self/exe, and replacement by rename(2), which swaps the
// name over to the new file in one step while the running process keeps the old one open.
#include "os/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

#include "os/os_error.h"

namespace yx::os {

Result<std::filesystem::path> current_executable() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  if (n < 0) return last_os_failure();
  if (static_cast<std::size_t>(n) == sizeof buf) return os_failure(ENAMETOOLONG);
  return std::filesystem::path(std::string(buf, static_cast<std::size_t>(n)));
}

namespace {

Failure not_the_users(const std::filesystem::path& executable) {
  return fail(executable.string() + " is not yours to replace: update it the way it was installed", kNotTheUsersFile);
}

// ".{name}.update-": then the process id, ".part".
std::string part_prefix(const std::filesystem::path& executable) {
  return "." + executable.filename().string() + ".update-";
}

}  // namespace

void ExecutableReplacement::remove_leftovers(const std::filesystem::path& executable) {
  remove_stale_temporaries(executable.parent_path(), part_prefix(executable));
}

Result<ExecutableReplacement> ExecutableReplacement::begin(const std::filesystem::path& executable) {
  struct stat st;
  if (::lstat(executable.c_str(), &st) != 0) return last_os_failure();
  if (!S_ISREG(st.st_mode)) return fail(executable.string() + " is not a regular file");
  const std::filesystem::path folder = executable.parent_path();
  // A system-wide install (a file of root's, a folder the user cannot write) stays the package
  // manager's: nothing here asks for more rights.
  if (st.st_uid != ::geteuid() || ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return not_the_users(executable);
  std::filesystem::path part = folder / (part_prefix(executable) + std::to_string(::getpid()) + ".part");
  auto file = create_new_file(part);
  if (!file) return std::move(file).take_failure();
  return ExecutableReplacement(executable, std::move(part), *file);
}

ExecutableReplacement::ExecutableReplacement(ExecutableReplacement&& other) noexcept
    : executable_(std::move(other.executable_)),
      part_(std::move(other.part_)),
      file_(std::exchange(other.file_, kNoFile)),
      committed_(std::exchange(other.committed_, true)) {}

ExecutableReplacement::~ExecutableReplacement() {
  if (file_ != kNoFile) (void)close_file(file_);
  if (!committed_) ::unlink(part_.c_str());
}

Status ExecutableReplacement::write(std::span<const std::byte> bytes) { return write_all(file_, bytes); }

Status ExecutableReplacement::commit() {
  if (::fchmod(static_cast<int>(file_), 0755) != 0) return last_os_failure();
  if (auto flushed = flush_file(file_); !flushed) return flushed;
  Status closed = close_file(std::exchange(file_, kNoFile));
  if (!closed) return closed;
  if (::rename(part_.c_str(), executable_.c_str()) != 0) return last_os_failure();
  committed_ = true;
  // The new program is in place whatever this answers: a folder that cannot be flushed only
  // leaves the rename less sure to survive a crash of the machine, so it is not a failure.
  (void)system_file_ops().sync_directory(executable_.parent_path());
  return {};
}

}  // namespace yx::os
