// The parts of the file seam that are the same on every system.
#include "os/file_ops.h"

#include <atomic>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace yx::os {
namespace {

// Keeps this process's temporary names apart; the process id keeps processes apart.
std::atomic<std::uint64_t> temporary_sequence{0};

fs::path folder_of(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// The temporaries of one file: ".{name}.{pid}-{n}.tmp" beside it, hidden, and found again by the
// name's prefix.
std::string temporary_prefix(const fs::path& path) { return "." + path.filename().string() + "."; }

// The process id at the start of `rest`, when digits are followed by nothing, '-' or '.'.
std::optional<std::uint32_t> leading_pid(std::string_view rest) {
  std::uint32_t pid = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (error != std::errc() || end == rest.data()) return std::nullopt;
  if (end != rest.data() + rest.size() && *end != '-' && *end != '.') return std::nullopt;
  return pid;
}

}  // namespace

Result<std::vector<fs::path>> list_folder_entries(const fs::path& path) {
  std::error_code ec;
  std::vector<fs::path> names;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename());
  if (ec) return os_failure(ec.value());
  return names;
}

Status write_all(FileHandle file, std::span<const std::byte> bytes) {
  return write_fully(bytes, [file](std::span<const std::byte> rest) { return write_some(file, rest); });
}

void remove_stale_temporaries(const fs::path& folder, std::string_view prefix) {
  FileOps& files = system_file_ops();
  auto names = files.list_folder(folder);
  if (!names) return;
  const std::uint32_t self = files.process_id();
  for (const fs::path& name : *names) {
    const std::string text = name.string();
    if (!text.starts_with(prefix)) continue;
    const auto pid = leading_pid(std::string_view(text).substr(prefix.size()));
    if (pid && *pid != self && !files.process_running(*pid)) (void)files.remove(folder / name);
  }
}

Status write_file_atomically(const fs::path& path, std::span<const std::byte> bytes, Existing existing) {
  FileOps& files = system_file_ops();
  const fs::path folder = folder_of(path);
  const std::string prefix = temporary_prefix(path);
  remove_stale_temporaries(folder, prefix);
  const fs::path temporary = folder / (prefix + std::to_string(files.process_id()) + "-" +
                                       std::to_string(temporary_sequence.fetch_add(1)) + ".tmp");
  auto file = create_new_file(temporary);
  if (!file) return std::move(file).take_failure();
  Status written = write_all(*file, bytes);
  if (written) written = flush_file(*file);
  Status closed = close_file(*file);
  if (written && !closed) written = std::move(closed);
  if (written)
    written = existing == Existing::replace ? replace_file(temporary, path) : files.rename_no_replace(temporary, path);
  if (!written) {
    remove_file_quietly(temporary);
    return written;
  }
  // The new name is in place whatever this answers; a folder that cannot be flushed only makes the
  // rename less sure to survive a crash of the machine.
  (void)files.sync_directory(folder);
  return {};
}

PartFile::PartFile(PartFile&& other) noexcept : file_(std::exchange(other.file_, kNoFile)) {}

PartFile::~PartFile() { close(); }

Status PartFile::write_all(std::span<const std::byte> bytes) { return os::write_all(file_, bytes); }

Status PartFile::flush() { return flush_file(file_); }

void PartFile::close() {
  if (file_ != kNoFile) (void)close_file(file_);
  file_ = kNoFile;
}

}  // namespace yx::os
