#include "backup/copy_verified.h"

#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace yx::backup {
namespace {

namespace fs = std::filesystem;
using os::FileHandle;
using os::FileOps;

// Keeps the temporary names of one process apart; the process id keeps processes apart. Only ever
// advanced, never reset, so no two copies of this process share a temporary name.
std::atomic<std::uint64_t> part_sequence{0};

// The copy runs on the UI thread, so its cost is a frozen window: chunks of 128 KiB take about a
// third of the time that 8 KiB chunks take on a 200 MB file (fewer system calls), and the buffer
// is on the heap so the copy can run on threads with small stacks.
constexpr std::size_t kCopyChunk = 128 * 1024;

// An open file that is closed when it goes out of scope, unless closed before.
class OpenFile {
 public:
  OpenFile(FileOps& files, FileHandle handle) : files_(files), handle_(handle) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() { close(); }

  FileHandle get() const { return handle_; }

  // The outcome of closing is not looked at: the data that matters was flushed before.
  void close() {
    if (handle_ != os::kNoFile) (void)files_.close(handle_);
    handle_ = os::kNoFile;
  }

 private:
  FileOps& files_;
  FileHandle handle_;
};

// The temporary files this process is writing now: remove_stale_copies leaves them alone.
class CopiesInFlight {
 public:
  void add(const fs::path& temporary) {
    std::lock_guard lock(mu_);
    paths_.insert(temporary.filename());
  }
  void remove(const fs::path& temporary) {
    std::lock_guard lock(mu_);
    paths_.erase(temporary.filename());
  }
  bool contains(const fs::path& name) {
    std::lock_guard lock(mu_);
    return paths_.contains(name);
  }

 private:
  std::mutex mu_;
  std::set<fs::path> paths_;
};

CopiesInFlight& copies_in_flight() {
  static auto* copies = new CopiesInFlight;  // used until the process ends
  return *copies;
}

// The process id in a temporary sibling's name "<name>.<pid>-<sequence>.part", or nothing for a
// name of another form.
std::optional<std::uint32_t> temporary_owner(std::string_view name) {
  constexpr std::string_view suffix = ".part";
  if (!name.ends_with(suffix)) return std::nullopt;
  name.remove_suffix(suffix.size());
  const auto dash = name.rfind('-');
  const auto dot = name.rfind('.', dash);
  if (dash == std::string_view::npos || dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view pid_text = name.substr(dot + 1, dash - dot - 1);
  const std::string_view sequence_text = name.substr(dash + 1);
  auto all_digits = [](std::string_view t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!all_digits(pid_text) || !all_digits(sequence_text)) return std::nullopt;
  std::uint32_t pid = 0;
  auto [end, error] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
  if (error != std::errc() || end != pid_text.data() + pid_text.size()) return std::nullopt;
  return pid;
}

fs::path temporary_sibling(const fs::path& destination, std::uint32_t pid, std::uint64_t sequence) {
  std::string name = destination.filename().string();
  name += "." + std::to_string(pid) + "-" + std::to_string(sequence) + ".part";
  fs::path temporary = destination;
  temporary.replace_filename(name);
  return temporary;
}

fs::path folder_of(const fs::path& path) {
  fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// Copies the whole of `source` into `target`; answers the number of bytes copied.
Result<std::uint64_t> copy_contents(FileOps& files, FileHandle source, FileHandle target) {
  std::vector<std::byte> buffer(kCopyChunk);
  std::uint64_t copied = 0;
  for (;;) {
    Result<std::size_t> got = files.read(source, buffer);
    if (!got.ok()) return std::move(got).take_failure();
    if (*got == 0) break;
    Status written = files.write_all(target, std::span(buffer.data(), *got));
    if (!written.ok()) return written.failure();
    copied += *got;
  }
  return copied;
}

// Flushes `target` and checks its size against the number of bytes written into it.
Status flush_and_check(FileOps& files, FileHandle target, std::uint64_t copied) {
  if (Status flushed = files.flush(target); !flushed.ok()) return flushed;
  Result<std::uint64_t> on_disk = files.size(target);
  if (!on_disk.ok()) return std::move(on_disk).take_failure();
  if (*on_disk != copied) {
    return fail("backup is " + std::to_string(*on_disk) + " bytes on disk but " + std::to_string(copied) +
                " were copied");
  }
  return {};
}

// The answer once publication found the destination's name taken.
Result<CopyOutcome> taken_destination(FileOps& files, const fs::path& destination,
                                      const Status& refusal) {
  if (auto existing = existing_destination(files, destination)) return std::move(*existing);
  // The name was freed again in the meantime: still nothing of ours was published.
  return refusal.failure();
}

}  // namespace

fs::path wal_path(const fs::path& path) {
  fs::path log = path;
  log.replace_filename(path.filename().string() + "-wal");
  return log;
}

std::optional<Result<CopyOutcome>> existing_destination(FileOps& files,
                                                        const fs::path& destination) {
  Result<os::Metadata> found = files.link_metadata(destination);
  if (!found.ok()) return std::nullopt;  // any failure counts as absent; later steps report theirs
  if (found->kind == os::ObjectKind::regular_file) return CopyOutcome{destination, false};
  return os::already_exists_error();
}

Result<StagedCopy> stage_written(FileOps& files, const fs::path& destination, const FillCopy& fill) {
  const std::uint64_t sequence = part_sequence.fetch_add(1);
  StagedCopy staged{destination, temporary_sibling(destination, files.process_id(), sequence)};
  copies_in_flight().add(staged.temporary);

  Status status;
  {
    Result<FileHandle> out = files.create_new(staged.temporary);
    if (out.ok()) {
      OpenFile temporary_file(files, *out);
      Result<std::uint64_t> copied = fill(temporary_file.get(), staged.temporary);
      status = copied.ok() ? flush_and_check(files, temporary_file.get(), *copied) : copied.failure();
      temporary_file.close();
    } else {
      status = std::move(out).take_failure();
    }
  }
  if (status.ok()) return staged;
  // Also removes a file left under this very name by an earlier process with the same id.
  discard_copy(files, staged);
  return std::move(status).take_failure();
}

Result<StagedCopy> stage_copy(FileOps& files, const fs::path& source, const fs::path& destination) {
  Result<FileHandle> in = files.open_read(source);
  if (!in.ok()) {
    // The temporary name is still formed (and a leftover of that name removed), as for every
    // attempt: names are never reused.
    StagedCopy unused{destination, temporary_sibling(destination, files.process_id(), part_sequence.fetch_add(1))};
    discard_copy(files, unused);
    return std::move(in).take_failure();
  }
  OpenFile source_file(files, *in);
  return stage_written(files, destination,
                       [&](FileHandle target, const fs::path&) { return copy_contents(files, source_file.get(), target); });
}

Result<CopyOutcome> publish_copy(FileOps& files, const StagedCopy& staged) {
  const fs::path& destination = staged.destination;
  Status linked = files.link_no_replace(staged.temporary, destination);
  if (linked.ok()) {
    discard_copy(files, staged);  // the file now lives only under the destination's name
    (void)files.sync_directory(folder_of(destination));
    return CopyOutcome{destination, true};
  }
  if (os::is_already_exists(linked.code())) {
    discard_copy(files, staged);
    return taken_destination(files, destination, linked);
  }

  // No hard links here (or another refusal): move the file into place instead, again without ever
  // replacing a file that is there.
  if (auto existing = existing_destination(files, destination)) {
    discard_copy(files, staged);
    return std::move(*existing);
  }
  Status moved = files.rename_no_replace(staged.temporary, destination);
  if (moved.ok()) {
    copies_in_flight().remove(staged.temporary);
    (void)files.sync_directory(folder_of(destination));
    return CopyOutcome{destination, true};
  }
  discard_copy(files, staged);
  if (os::is_already_exists(moved.code())) return taken_destination(files, destination, moved);
  return std::move(moved).take_failure();
}

void discard_copy(FileOps& files, const StagedCopy& staged) {
  (void)files.remove(staged.temporary);
  copies_in_flight().remove(staged.temporary);
}

void remove_stale_copies(FileOps& files, const fs::path& folder, std::string_view prefix) {
  Result<std::vector<fs::path>> names = files.list_folder(folder);
  if (!names.ok()) return;
  const std::uint32_t self = files.process_id();
  for (const fs::path& name : *names) {
    const std::string text = name.string();
    if (!text.starts_with(prefix)) continue;
    const std::optional<std::uint32_t> owner = temporary_owner(text);
    if (!owner) continue;
    const bool stale = *owner == self ? !copies_in_flight().contains(name) : !files.process_running(*owner);
    if (stale) (void)files.remove(folder / name);
  }
}

Result<CopyOutcome> copy_verified(FileOps& files, const fs::path& source,
                                  const fs::path& destination) {
  if (auto existing = existing_destination(files, destination)) return std::move(*existing);
  Result<StagedCopy> staged = stage_copy(files, source, destination);
  if (!staged.ok()) return std::move(staged).take_failure();
  return publish_copy(files, *staged);
}

}  // namespace yx::backup
