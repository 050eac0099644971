// The parts of the file seam that are the same on every system.
#include "os/file_ops.h"

#include <system_error>

namespace yx::os {

Result<std::vector<std::filesystem::path>> list_folder_entries(const std::filesystem::path& path) {
  std::error_code ec;
  std::vector<std::filesystem::path> names;
  for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename());
  if (ec) return os_failure(ec.value());
  return names;
}

Status write_all(FileHandle file, std::span<const std::byte> bytes) {
  return write_fully(bytes, [file](std::span<const std::byte> rest) { return write_some(file, rest); });
}

}  // namespace yx::os
