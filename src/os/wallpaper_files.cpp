// The parts of the wallpaper files' calls that are the same on every system.
#include "os/wallpaper_files.h"

#include "os/file_ops.h"

namespace yx::os {

Status create_file_exclusive(const fs::path& path, std::span<const std::uint8_t> bytes) {
  auto file = create_new_file(path);
  if (!file) return std::move(file).take_failure();
  Status written = write_all(*file, std::as_bytes(bytes));
  Status closed = close_file(*file);
  if (written && !closed) written = std::move(closed);
  if (!written) {
    // A half-written file would later be taken for a complete one.
    (void)remove_file(path);
    return written;
  }
  return {};
}

}  // namespace yx::os
