// Fixtures shared by the backup tests: file helpers and a FileOps that wraps the real one and fails,
// misreports or interrupts a chosen step (the folder and the application handle are the shared
// test support's).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/result.h"
#include "os/file_ops.h"
#include "platform/app_handle.h"
#include "support/fake_app.h"
#include "support/temp_dir.h"

namespace yx::backup::testing {

namespace fs = std::filesystem;

using test::FakeApp;
using test::names_in;
using test::read_file;
using test::TempDir;
using test::write_file;

// A deterministic filler of `size` bytes that differs for different `seed`s.
std::string pattern(std::size_t size, unsigned seed);
// The names in `folder` that are temporary copies ("*.part").
std::vector<std::string> temporaries_in(const fs::path& folder);

enum class Step {
  metadata, link_metadata, open_read, create_new, read, write, flush, size, close,
  link, rename, remove, sync_directory, list_folder
};
const char* step_name(Step step);

// The real FileOps with faults on top. Every call first runs the `before` hook (if any), then
// fails when a fault is set for that step and occurrence, else runs the real call (with short
// writes or a misreported size when asked).
class FaultyFileOps : public os::FileOps {
 public:
  // The `occurrence`-th call (counted from 1) of `step` fails with `failure` without running.
  FaultyFileOps& fail_at(Step step, int occurrence, Failure failure);
  // Every call of `step` whose path's file name contains `name_part` fails with `failure`.
  FaultyFileOps& fail_where(Step step, std::string name_part, Failure failure);
  // Every write accepts at most `max_bytes` (0: accepts nothing).
  FaultyFileOps& short_writes(std::size_t max_bytes);
  // size() answers the real size plus `delta`.
  FaultyFileOps& misreport_size(std::int64_t delta);
  // Called before every call with the step and the path it concerns (for handles: the path they
  // were opened with).
  FaultyFileOps& before(std::function<void(Step, const fs::path&)> hook);

  // The paths create_new was asked for, in order.
  std::vector<fs::path> created_paths() const;
  int calls(Step step) const;

  Result<os::Metadata> metadata(const fs::path& path) override;
  Result<os::Metadata> link_metadata(const fs::path& path) override;
  Result<os::FileHandle> open_read(const fs::path& path) override;
  Result<os::FileHandle> create_new(const fs::path& path) override;
  Result<std::size_t> read(os::FileHandle file, std::span<std::byte> buffer) override;
  Result<std::size_t> write(os::FileHandle file, std::span<const std::byte> bytes) override;
  Status flush(os::FileHandle file) override;
  Result<std::uint64_t> size(os::FileHandle file) override;
  Status close(os::FileHandle file) override;
  Status link_no_replace(const fs::path& existing, const fs::path& new_name) override;
  Status rename_no_replace(const fs::path& from, const fs::path& to) override;
  Status remove(const fs::path& path) override;
  Status sync_directory(const fs::path& path) override;
  Result<std::vector<fs::path>> list_folder(const fs::path& path) override;
  std::uint32_t process_id() override { return real_.process_id(); }
  bool process_running(std::uint32_t pid) override { return real_.process_running(pid); }

 private:
  std::optional<Failure> enter(Step step, const fs::path& path);
  fs::path path_of(os::FileHandle file) const;

  os::FileOps& real_ = os::system_file_ops();
  mutable std::mutex mutex_;
  std::map<std::pair<Step, int>, Failure> faults_;
  std::vector<std::tuple<Step, std::string, Failure>> name_faults_;
  std::map<Step, int> counts_;
  std::map<os::FileHandle, fs::path> open_paths_;
  std::vector<fs::path> created_;
  std::optional<std::size_t> write_limit_;
  std::int64_t size_delta_ = 0;
  std::function<void(Step, const fs::path&)> before_;
};

}  // namespace yx::backup::testing
