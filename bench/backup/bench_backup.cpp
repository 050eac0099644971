// Backup throughput against `cp`: a 200 MB database and a 20 MB write-ahead log in a temporary
// folder, copied by backup_for_version and by `cp` in the same run, several rounds, median times.
// A backup also forces both copies to disk and `cp` does not, so `cp` followed by `sync` of the
// two copies is shown as well. Figures only; nothing here passes or fails.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "backup/database_backup.h"
#include "os/file_ops.h"
#include "support/fake_app.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Generates the two source files once, then has every round time the backup, the bare copy and the
// copy with sync through seconds_of. Each way fills its own vector of times, and median reduces
// them only after the last round. The copies are deleted and the disk flushed between rounds, so
// that a round does not pay for writes left by the one before. A failed command or backup ends the
// program before any figure is printed.
constexpr std::uint64_t kDatabaseBytes = 200ull * 1000 * 1000;
constexpr std::uint64_t kLogBytes = 20ull * 1000 * 1000;
constexpr int kRounds = 5;

// The xorshift state in `seed` carries over from block to block, so the blocks differ. The seed
// must not be 0, because xorshift maps 0 to 0 and the file would be all zeros.
void fill(const fs::path& path, std::uint64_t size, std::uint32_t seed) {
  std::vector<std::uint32_t> block(1 << 18);  // 1 MiB
  std::ofstream out(path, std::ios::binary);
  for (std::uint64_t done = 0; done < size;) {
    for (auto& word : block) seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5, word = seed;
    // The last write is cut to what is left: 200,000,000 bytes take 190 full blocks and one of
    // 770,560 bytes.
    const std::uint64_t n = std::min<std::uint64_t>(size - done, block.size() * 4);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
    done += n;
  }
}

double seconds_of(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy, so the caller's times keep their order. Needs at least one value; with five rounds
// it answers the third smallest.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "command failed: %s\n", command.c_str());
    std::exit(1);
  }
}

}  // namespace

int main() {
  std::string templ = (fs::temp_directory_path() / "yx-bench-backup-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so `dir` may only be built from `templ`
  // after this call.
  if (!mkdtemp(templ.data())) return 1;
  const fs::path dir = templ;
  const fs::path db = dir / "vorlane.db", log = dir / "vorlane.db-wal";
  fill(db, kDatabaseBytes, 1);
  fill(log, kLogBytes, 2);
  shell("sync");  // the sources' own write-back does not land in the first measurement
  yx::test::FakeApp app(dir);

  const std::string q = "'";
  const std::string cp_files = "cp " + q + db.string() + q + " " + q + (dir / "cp.bak").string() + q +
                               " && cp " + q + log.string() + q + " " + q +
                               (dir / "cp.bak-wal").string() + q;
  const std::string sync_copies =
      "sync " + q + (dir / "cp.bak").string() + q + " " + q + (dir / "cp.bak-wal").string() + q;

  std::vector<double> backup_times, cp_times, cp_sync_times;
  for (int round = 0; round < kRounds; ++round) {
    // Versions run from 100 to 104, so each round's backup gets a file name of its own.
    const std::uint32_t version = 100 + static_cast<std::uint32_t>(round);
    backup_times.push_back(seconds_of([&] {
      auto answer = yx::backup::backup_database(app, yx::os::system_file_ops(), version);
      if (!answer.ok() || !*answer) {
        std::fprintf(stderr, "backup failed: %s\n", answer.ok() ? "no database" : answer.error().c_str());
        std::exit(1);
      }
    }));
    cp_times.push_back(seconds_of([&] { shell(cp_files); }));
    // Without the removal the next `cp` would overwrite existing files instead of creating them,
    // which is different work.
    fs::remove(dir / "cp.bak");
    fs::remove(dir / "cp.bak-wal");
    cp_sync_times.push_back(seconds_of([&] { shell(cp_files + " && " + sync_copies); }));
    fs::remove(dir / "cp.bak");
    fs::remove(dir / "cp.bak-wal");
    const fs::path backup = dir / ("vorlane.pre-v" + std::to_string(version) + ".bak");
    fs::remove(backup);
    fs::remove(backup.string() + "-wal");
    shell("sync");
  }

  const double mb = static_cast<double>(kDatabaseBytes + kLogBytes) / 1e6;
  const double backup_s = median(backup_times), cp_s = median(cp_times), cp_sync_s = median(cp_sync_times);
  std::printf("backup of a 200 MB database with a 20 MB log (%d rounds, median)\n", kRounds);
  std::printf("%-22s %10s %12s %18s\n", "method", "time (ms)", "MB/s", "backup vs method");
  std::printf("%-22s %10.1f %12.1f %18s\n", "backup_for_version", backup_s * 1e3, mb / backup_s, "-");
  // Throughput is size over time, so the backup's share of cp's is cp's time over the backup's:
  // 0.10 s against 0.125 s gives 80%.
  std::printf("%-22s %10.1f %12.1f %17.0f%%\n", "cp", cp_s * 1e3, mb / cp_s, 100.0 * cp_s / backup_s);
  std::printf("%-22s %10.1f %12.1f %17.0f%%\n", "cp + sync of copies", cp_sync_s * 1e3,
              mb / cp_sync_s, 100.0 * cp_sync_s / backup_s);
  std::printf("budget: backup throughput at least 80%% of cp's\n");

  // With an error code remove_all does not throw on a file system error, so a failed clean-up
  // leaves the exit status at 0.
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
