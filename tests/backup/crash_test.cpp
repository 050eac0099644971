// A backup killed at any point must leave either no backup or a complete one (the database and its
// log copy both), and whatever it leaves must not stop the next backup from succeeding.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "backup/database_backup.h"
#include "test_support.h"

namespace yx::backup {
namespace {

using namespace testing;

// Runs a version-14 backup in a child process that kills itself with SIGKILL just before its
// `kill_at`-th file call. Answers true when the child was killed, false when it finished first.
bool backup_killed_at(const FakeApp& app, int kill_at) {
  pid_t child = fork();
  if (child == 0) {
    FaultyFileOps files;
    int calls = 0;
    files.before([&](Step, const fs::path&) {
      if (++calls == kill_at) raise(SIGKILL);
    });
    Result<std::optional<std::string>> answer = backup_database(app, files, 14);
    _exit(answer.ok() ? 0 : 1);
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    return true;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the uninterrupted backup failed";
  return false;
}

TEST(BackupCrash, AKilledBackupLeavesNoBackupOrACompleteOneAndTheNextRunSucceeds) {
  TempDir dir;
  FakeApp app;
  app.config_dir = dir.path();
  const std::string main = pattern(400000, 7), log = pattern(200000, 8);
  write_file(dir / "vorlane.db", main);
  write_file(dir / "vorlane.db-wal", log);
  const fs::path backup = dir / "vorlane.pre-v14.bak";

  int kills = 0;
  for (int kill_at = 1;; ++kill_at) {
    SCOPED_TRACE("killed before file call " + std::to_string(kill_at));
    const bool killed = backup_killed_at(app, kill_at);

    if (fs::exists(backup)) {
      EXPECT_EQ(read_file(backup), main);
      ASSERT_TRUE(fs::exists(wal_path(backup))) << "a backup without its log copy";
      EXPECT_EQ(read_file(wal_path(backup)), log);
    }

    // The next run (in this process, so with other temporary names) completes the backup and
    // removes the temporary files the killed run left behind.
    Result<std::optional<std::string>> next = backup_database(app, os::system_file_ops(), 14);
    ASSERT_TRUE(next.ok()) << next.error();
    EXPECT_EQ(*next, backup.string());
    EXPECT_EQ(read_file(backup), main);
    EXPECT_EQ(read_file(wal_path(backup)), log);
    EXPECT_EQ(read_file(dir / "vorlane.db"), main);
    // The killed backup's temporary copies went with the next run.
    EXPECT_TRUE(temporaries_in(dir.path()).empty()) << temporaries_in(dir.path()).front();

    fs::remove(backup);
    fs::remove(wal_path(backup));
    if (!killed) break;
    ++kills;
  }
  // Each file call of the backup was interrupted once: lookups, both copies' reads, writes,
  // flushes and size checks, the removal of a stale log copy, both publications.
  EXPECT_GT(kills, 20);
}

}  // namespace
}  // namespace yx::backup
