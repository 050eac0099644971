#include "os/part_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "os/os_error.h"

namespace yx::os {

Result<PartFile> PartFile::create(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(last_os_error_text());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return fail(last_os_error_text());
  return PartFile(fd);
}

PartFile::PartFile(PartFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

PartFile::~PartFile() { close(); }

Status PartFile::write_all(std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(last_os_error_text());
    }
    if (n == 0) return fail("failed to write whole buffer");
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

Status PartFile::flush() {
  if (::fsync(fd_) != 0) return fail(last_os_error_text());
  return {};
}

void PartFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Status replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return fail(last_os_error_text());
  return {};
}

void remove_file_quietly(const std::filesystem::path& path) { ::unlink(path.c_str()); }

}  // namespace yx::os
