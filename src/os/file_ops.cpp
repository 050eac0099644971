// The parts of the file seam that are the same on every system.
#include "os/file_ops.h"

namespace yx::os {

Status write_all(FileHandle file, std::span<const std::byte> bytes) {
  return write_fully(bytes, [file](std::span<const std::byte> rest) { return write_some(file, rest); });
}

}  // namespace yx::os
