// The download's temporary file: what is the same on every system (its creation is each back
// end's own).
#include "os/part_file.h"

#include <utility>

namespace yx::os {

PartFile::PartFile(PartFile&& other) noexcept : file_(std::exchange(other.file_, kNoFile)) {}

PartFile::~PartFile() { close(); }

Status PartFile::write_all(std::span<const std::byte> bytes) { return os::write_all(file_, bytes); }

Status PartFile::flush() { return flush_file(file_); }

void PartFile::close() {
  if (file_ != kNoFile) (void)close_file(file_);
  file_ = kNoFile;
}

}  // namespace yx::os
