/*
 * Thin wrappers over unlink, rename and exclusive creation: create and replace_file answer errno
 * as a failure, while remove_file_quietly drops it.
 */
#include "os/part_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "os/os_error.h"

namespace yx::os {

Result<PartFile> PartFile::create(const std::filesystem::path& path) {
  // ENOENT only means there was no leftover to remove, so creation goes on.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return last_os_failure();
  auto file = create_new_file(path);
  if (!file) return std::move(file).take_failure();
  return PartFile(*file);
}

Status replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return last_os_failure();
  return {};
}

void remove_file_quietly(const std::filesystem::path& path) { ::unlink(path.c_str()); }

}  // namespace yx::os
