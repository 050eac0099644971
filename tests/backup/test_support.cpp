/*
 * Provides repeatable test data, folder listings of temporary files, and a FileOps that passes
 * calls on to a real one while injecting faults. Each file operation goes through enter first,
 * which runs the test's hook, counts the call and decides whether it fails. Calls that carry only
 * a handle get their path from a table filled on opening and emptied on closing. One mutex guards
 * the settings, counts and tables, and is not held while the hook or a real operation runs.
 */
#include "test_support.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace yx::backup::testing {

// A xorshift generator: the same size and seed give the same bytes, so tests can compare contents
// without storing them. The state must not be zero, because shifts and XORs would keep it there
// and fill the string with zero bytes.
std::string pattern(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::uint32_t x = 2463534242u ^ (seed * 2654435761u);
  for (auto& b : bytes) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    b = static_cast<char>(x);
  }
  return bytes;
}

std::vector<std::string> temporaries_in(const fs::path& folder) {
  std::vector<std::string> names = names_in(folder);
  std::erase_if(names, [](const std::string& n) { return !n.ends_with(".part"); });
  return names;
}


const char* step_name(Step step) {
  switch (step) {
    case Step::metadata: return "metadata";
    case Step::link_metadata: return "link_metadata";
    case Step::open_read: return "open_read";
    case Step::create_new: return "create_new";
    case Step::read: return "read";
    case Step::write: return "write";
    case Step::flush: return "flush";
    case Step::size: return "size";
    case Step::close: return "close";
    case Step::link: return "link";
    case Step::rename: return "rename";
    case Step::remove: return "remove";
    case Step::sync_directory: return "sync_directory";
    case Step::list_folder: return "list_folder";
  }
  // Reached only by a value outside the cases above. Without a default label, compilers can warn
  // when a new step is not handled.
  return "?";
}

// `occurrence` starts at 1 and counts calls of this step since the object was made, not since this
// setting. One call fails; later ones go through.
FaultyFileOps& FaultyFileOps::fail_at(Step step, int occurrence, Failure failure) {
  std::lock_guard lock(mutex_);
  faults_[{step, occurrence}] = std::move(failure);
  return *this;
}

// Fails each call of the step whose file name contains the text, folders not considered.
// ".bak-wal." with its final dot matches "vorlane.pre-v3.bak-wal.812-1.part" but not the finished
// "vorlane.pre-v3.bak-wal".
FaultyFileOps& FaultyFileOps::fail_where(Step step, std::string name_part, Failure failure) {
  std::lock_guard lock(mutex_);
  name_faults_.emplace_back(step, std::move(name_part), std::move(failure));
  return *this;
}

FaultyFileOps& FaultyFileOps::short_writes(std::size_t max_bytes) {
  std::lock_guard lock(mutex_);
  write_limit_ = max_bytes;
  return *this;
}

FaultyFileOps& FaultyFileOps::misreport_size(std::int64_t delta) {
  std::lock_guard lock(mutex_);
  size_delta_ = delta;
  return *this;
}

FaultyFileOps& FaultyFileOps::before(std::function<void(Step, const fs::path&)> hook) {
  std::lock_guard lock(mutex_);
  before_ = std::move(hook);
  return *this;
}

std::vector<fs::path> FaultyFileOps::created_paths() const {
  std::lock_guard lock(mutex_);
  return created_;
}

int FaultyFileOps::calls(Step step) const {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(step);
  return it == counts_.end() ? 0 : it->second;
}

std::optional<Failure> FaultyFileOps::enter(Step step, const fs::path& path) {
  std::function<void(Step, const fs::path&)> hook;
  {
    std::lock_guard lock(mutex_);
    hook = before_;
  }
  if (hook) hook(step, path);  // outside the lock: a hook may block
  std::lock_guard lock(mutex_);
  // Counted after the hook, so a hook that asks calls() does not see the current call yet. Calls
  // that go on to fail are counted too.
  const int occurrence = ++counts_[step];
  // Faults by name are checked before those by occurrence and win when both apply.
  for (const auto& [fault_step, name_part, failure] : name_faults_) {
    if (fault_step == step && path.filename().string().find(name_part) != std::string::npos)
      return failure;
  }
  auto it = faults_.find({step, occurrence});
  if (it == faults_.end()) return std::nullopt;
  return it->second;
}

fs::path FaultyFileOps::path_of(os::FileHandle file) const {
  std::lock_guard lock(mutex_);
  auto it = open_paths_.find(file);
  return it == open_paths_.end() ? fs::path() : it->second;
}

Result<os::Metadata> FaultyFileOps::metadata(const fs::path& path) {
  if (auto f = enter(Step::metadata, path)) return *f;
  return real_.metadata(path);
}

Result<os::Metadata> FaultyFileOps::link_metadata(const fs::path& path) {
  if (auto f = enter(Step::link_metadata, path)) return *f;
  return real_.link_metadata(path);
}

Result<os::FileHandle> FaultyFileOps::open_read(const fs::path& path) {
  if (auto f = enter(Step::open_read, path)) return *f;
  auto opened = real_.open_read(path);
  if (opened.ok()) {
    std::lock_guard lock(mutex_);
    open_paths_[*opened] = path;
  }
  return opened;
}

Result<os::FileHandle> FaultyFileOps::create_new(const fs::path& path) {
  {
    // Recorded before the fault check, so names whose creation failed are listed as well.
    std::lock_guard lock(mutex_);
    created_.push_back(path);
  }
  if (auto f = enter(Step::create_new, path)) return *f;
  auto created = real_.create_new(path);
  if (created.ok()) {
    std::lock_guard lock(mutex_);
    open_paths_[*created] = path;
  }
  return created;
}

Result<std::size_t> FaultyFileOps::read(os::FileHandle file, std::span<std::byte> buffer) {
  if (auto f = enter(Step::read, path_of(file))) return *f;
  return real_.read(file, buffer);
}

Result<std::size_t> FaultyFileOps::write(os::FileHandle file,
                                               std::span<const std::byte> bytes) {
  if (auto f = enter(Step::write, path_of(file))) return *f;
  std::optional<std::size_t> limit;
  {
    std::lock_guard lock(mutex_);
    limit = write_limit_;
  }
  if (limit) {
    // Answers a write that made no progress, without touching the file.
    if (*limit == 0) return std::size_t{0};
    bytes = bytes.first(std::min(bytes.size(), *limit));
  }
  return real_.write(file, bytes);
}

Status FaultyFileOps::flush(os::FileHandle file) {
  if (auto f = enter(Step::flush, path_of(file))) return *f;
  return real_.flush(file);
}

Result<std::uint64_t> FaultyFileOps::size(os::FileHandle file) {
  if (auto f = enter(Step::size, path_of(file))) return *f;
  auto real = real_.size(file);
  std::lock_guard lock(mutex_);
  // The sum is signed so that a negative delta works: a size of 100 with a delta of -1 is reported
  // as 99.
  if (real.ok()) *real = static_cast<std::uint64_t>(static_cast<std::int64_t>(*real) + size_delta_);
  return real;
}

Status FaultyFileOps::close(os::FileHandle file) {
  const fs::path path = path_of(file);
  {
    // The entry goes before the real close. Afterwards the system may give the same handle to
    // another thread, whose new entry would then be erased.
    std::lock_guard lock(mutex_);
    open_paths_.erase(file);
  }
  // A failed close still releases the handle, so the real call runs either way.
  auto f = enter(Step::close, path);
  Status real = real_.close(file);
  return f ? *f : real;
}

Status FaultyFileOps::link_no_replace(const fs::path& existing, const fs::path& new_name) {
  // Hooks and name faults see the destination here, not the temporary file being published.
  if (auto f = enter(Step::link, new_name)) return *f;
  return real_.link_no_replace(existing, new_name);
}

Status FaultyFileOps::rename_no_replace(const fs::path& from, const fs::path& to) {
  if (auto f = enter(Step::rename, to)) return *f;
  return real_.rename_no_replace(from, to);
}

Status FaultyFileOps::remove(const fs::path& path) {
  if (auto f = enter(Step::remove, path)) return *f;
  return real_.remove(path);
}

Status FaultyFileOps::sync_directory(const fs::path& path) {
  if (auto f = enter(Step::sync_directory, path)) return *f;
  return real_.sync_directory(path);
}

Result<std::vector<fs::path>> FaultyFileOps::list_folder(const fs::path& path) {
  if (auto f = enter(Step::list_folder, path)) return *f;
  return real_.list_folder(path);
}

}  // namespace yx::backup::testing
