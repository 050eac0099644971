#include "os/part_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "os/os_error.h"

namespace yx::os {

Result<PartFile> PartFile::create(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return last_os_failure();
  auto file = create_new_file(path);
  if (!file) return std::move(file).take_failure();
  return PartFile(*file);
}

PartFile::PartFile(PartFile&& other) noexcept : file_(std::exchange(other.file_, kNoFile)) {}

PartFile::~PartFile() { close(); }

Status PartFile::write_all(std::span<const std::byte> bytes) { return os::write_all(file_, bytes); }

Status PartFile::flush() { return flush_file(file_); }

void PartFile::close() {
  if (file_ != kNoFile) (void)close_file(file_);
  file_ = kNoFile;
}

Status replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return last_os_failure();
  return {};
}

void remove_file_quietly(const std::filesystem::path& path) { ::unlink(path.c_str()); }

}  // namespace yx::os
