/*
 * Checks what a backup answers and leaves on disk when the database and its log are copied as two
 * separate files. A fixture builds a config and a data folder in a temporary directory and points
 * a FakeApp at both. The tests put files there, call backup_database or backup_database_labeled,
 * and compare the answer, the file contents and often the whole folder listing, so that a
 * left-over temporary file or log copy shows up as well. The test of failing copies puts
 * FaultyFileOps in place of the system's file operations.
 */
#include "backup/database_backup.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "test_support.h"

namespace yx::backup {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// The 900 ms tell cutting off from rounding: 1700000000.9 s must appear in a name as 1700000000,
// where rounding would give 1700000001.
const Clock::time_point kNow = Clock::time_point{} + 1700000000s + 900ms;

// Each test starts with both folders present and empty, so a test that needs a database makes it
// itself, in the folder it is about.
class DatabaseBackupTest : public ::testing::Test {
 protected:
  DatabaseBackupTest() {
    fs::create_directory(config);
    fs::create_directory(data);
    app.config_dir = config;
    app.data_dir = data;
  }

  // An empty `log` writes no log file at all, and it does not remove one written earlier. A test
  // that needs an existing but empty log has to write that file itself.
  void make_database(const fs::path& folder, const std::string& main, const std::string& log) {
    write_file(folder / "vorlane.db", main);
    if (!log.empty()) write_file(folder / "vorlane.db-wal", log);
  }

  // Members are initialised in the order they are declared, so `dir` must stay above the two paths
  // built from it.
  TempDir dir;
  fs::path config = dir / "config";
  fs::path data = dir / "data";
  FakeApp app;
};

TEST_F(DatabaseBackupTest, WithoutADatabaseBothAnswerNothingAndCreateNothing) {
  Result<std::optional<std::string>> by_version = backup_database(app, os::system_file_ops(), 14);
  Result<std::optional<std::string>> by_label = backup_database_labeled(app, os::system_file_ops(), Clock::now(), "pre-sync-fresh");
  ASSERT_TRUE(by_version.ok() && by_label.ok());
  EXPECT_EQ(*by_version, std::nullopt);
  EXPECT_EQ(*by_label, std::nullopt);
  EXPECT_TRUE(names_in(config).empty());
  EXPECT_TRUE(names_in(data).empty());

  // With neither folder known there is nowhere to look, which must count as "no database" and not
  // as an error.
  app.config_dir.reset();
  app.data_dir.reset();
  ASSERT_TRUE(backup_database(app, os::system_file_ops(), 14).ok());
  EXPECT_EQ(*backup_database(app, os::system_file_ops(), 14), std::nullopt);
}

TEST_F(DatabaseBackupTest, VersionBackupCopiesTheDatabaseAndItsLogOnceOnly) {
  const std::string main = pattern(50000, 1), log = pattern(9000, 2);
  make_database(config, main, log);

  Result<std::optional<std::string>> first = backup_database(app, os::system_file_ops(), 14);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(*first, (config / "vorlane.pre-v14.bak").string());
  EXPECT_EQ(read_file(config / "vorlane.pre-v14.bak"), main);
  EXPECT_EQ(read_file(config / "vorlane.pre-v14.bak-wal"), log);

  // The database moved on (as after a failed migration); the earlier backup is answered as it is.
  make_database(config, "changed", "changed log");
  Result<std::optional<std::string>> second = backup_database(app, os::system_file_ops(), 14);
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(*second, *first);
  EXPECT_EQ(read_file(config / "vorlane.pre-v14.bak"), main);
  EXPECT_EQ(read_file(config / "vorlane.pre-v14.bak-wal"), log);
  EXPECT_EQ(names_in(config), (std::vector<std::string>{"vorlane.db", "vorlane.db-wal",
                                                        "vorlane.pre-v14.bak",
                                                        "vorlane.pre-v14.bak-wal"}));
}

TEST_F(DatabaseBackupTest, VersionNamesUseTheWholeUnsignedRange) {
  make_database(config, "db", "");
  // The ends of the 32-bit unsigned range. If the version passed through a signed int on its way
  // into the name, 4294967295 would come out as -1.
  for (auto [version, name] : {std::pair{0u, "vorlane.pre-v0.bak"},
                               std::pair{4294967295u, "vorlane.pre-v4294967295.bak"}}) {
    Result<std::optional<std::string>> answer = backup_database(app, os::system_file_ops(), version);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, (config / name).string());
    EXPECT_EQ(read_file(config / name), "db");
  }
}

TEST_F(DatabaseBackupTest, AMissingOrEmptyLogCopiesOnlyTheMainFileAndDropsAStaleLogCopy) {
  for (bool empty_log : {false, true}) {
    SCOPED_TRACE(empty_log ? "empty log" : "no log");
    // The folder is rebuilt for each round. Otherwise the second round would find the first
    // round's vorlane.pre-v3.bak, answer it as it is, and never reach the copy under test.
    fs::remove_all(config);
    fs::create_directory(config);
    make_database(config, "db", "");
    if (empty_log) write_file(config / "vorlane.db-wal", "");
    // A log copy with no main backup beside it. If it survived, it would sit next to the new main
    // file and be taken for its log, although the two come from different states of the database.
    write_file(config / "vorlane.pre-v3.bak-wal", "stale log of an unfinished backup");

    Result<std::optional<std::string>> answer = backup_database(app, os::system_file_ops(), 3);

    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(read_file(config / "vorlane.pre-v3.bak"), "db");
    EXPECT_FALSE(fs::exists(config / "vorlane.pre-v3.bak-wal"));
  }
}

// The main backup file decides whether a backup exists. Its log copy belongs to that older state,
// so the current log must not replace it.
TEST_F(DatabaseBackupTest, AnExistingBackupKeepsItsOwnLogCopy) {
  make_database(config, "db", "current log");
  write_file(config / "vorlane.pre-v5.bak", "old backup");
  write_file(config / "vorlane.pre-v5.bak-wal", "old log");
  ASSERT_TRUE(backup_database(app, os::system_file_ops(), 5).ok());
  EXPECT_EQ(read_file(config / "vorlane.pre-v5.bak"), "old backup");
  EXPECT_EQ(read_file(config / "vorlane.pre-v5.bak-wal"), "old log");
}

TEST_F(DatabaseBackupTest, LabelledBackupsAreNamedByCleanedLabelAndWholeSeconds) {
  make_database(config, "db", "log");
  // Capitals become small letters and each other character outside letters and digits becomes a
  // hyphen. "Pre Sync_2!" gives "pre-sync-2-", and the hyphen before the seconds makes two in a
  // row. In "../escape" the two dots and the slash become three hyphens, so the label cannot lead
  // out of the folder.
  for (auto [label, name] : {std::pair{"Pre Sync_2!", "vorlane.pre-sync-2--1700000000.bak"},
                             std::pair{"", "vorlane.-1700000000.bak"},
                             std::pair{"../escape", "vorlane.---escape-1700000000.bak"}}) {
    SCOPED_TRACE(label);
    Result<std::optional<std::string>> answer =
        backup_database_labeled(app, os::system_file_ops(), kNow, label);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, (config / name).string());
    EXPECT_EQ(read_file(config / name), "db");
    EXPECT_EQ(read_file(wal_path(config / name)), "log");
  }
}

TEST_F(DatabaseBackupTest, TheSameLabelInTheSameSecondAnswersTheFirstBackup) {
  make_database(config, "first", "");
  auto first = backup_database_labeled(app, os::system_file_ops(), kNow, "pre-account-switch");
  make_database(config, "second", "");
  // 900 ms plus 50 ms is still within second 1700000000, so both calls arrive at the same name and
  // the second finds the first one's file.
  auto second = backup_database_labeled(app, os::system_file_ops(), kNow + 50ms, "pre-account-switch");
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(read_file(**first), "first");
}

TEST_F(DatabaseBackupTest, AClockBefore1970FailsOnlyTheLabelledBackupEvenWithoutADatabase) {
  // One millisecond before the epoch is the narrowest case: cut towards zero it would be second 0
  // and pass as a valid time.
  const Clock::time_point before_epoch = Clock::time_point{} - 1ms;
  // No database exists yet, so this error instead of an empty answer shows that the clock is
  // checked before the database is looked for.
  auto without_database = backup_database_labeled(app, os::system_file_ops(), before_epoch, "x");
  ASSERT_FALSE(without_database.ok());
  EXPECT_EQ(without_database.error(), "second time provided was later than self");

  make_database(config, "db", "");
  auto with_database = backup_database_labeled(app, os::system_file_ops(), before_epoch, "x");
  ASSERT_FALSE(with_database.ok());
  EXPECT_EQ(with_database.error(), "second time provided was later than self");
  EXPECT_EQ(names_in(config), std::vector<std::string>{"vorlane.db"});

  // Version names contain no time, so this kind of backup does not depend on the clock.
  EXPECT_TRUE(backup_database(app, os::system_file_ops(), 1).ok());
}

TEST_F(DatabaseBackupTest, ALabelTooLongForTheFileSystemFailsWithItsText) {
  make_database(config, "db", "");
  // 300 letters exceed the 255 bytes Linux file systems commonly allow for one name. The label is
  // not shortened; the system's own error text comes back.
  auto answer = backup_database_labeled(app, os::system_file_ops(), kNow, std::string(300, 'a'));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "File name too long (os error 36)");
  EXPECT_EQ(names_in(config), std::vector<std::string>{"vorlane.db"});
}

TEST_F(DatabaseBackupTest, TheDataFolderIsUsedWhenTheConfigFolderHasNoDatabase) {
  make_database(data, "in data", "");
  // The data folder is reached in two ways: the config folder is known but holds no database, or
  // it is not known at all.
  for (bool config_resolves : {true, false}) {
    SCOPED_TRACE(config_resolves);
    if (!config_resolves) app.config_dir.reset();
    // Each round needs a version of its own. With the same one, the second round would only be
    // answered with the first round's backup.
    auto answer = backup_database(app, os::system_file_ops(), config_resolves ? 7 : 8);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, (data / (config_resolves ? "vorlane.pre-v7.bak" : "vorlane.pre-v8.bak")).string());
  }
  EXPECT_TRUE(names_in(config).empty());
}

TEST_F(DatabaseBackupTest, AFolderNamedLikeTheDatabaseFailsAndTheOtherFolderIsNotTried) {
  // The name exists in the config folder, so the search ends there, even though a folder cannot be
  // copied. Falling through to the data folder would back up a different database without telling
  // the caller.
  fs::create_directory(config / "vorlane.db");
  make_database(data, "real database", "");
  auto answer = backup_database(app, os::system_file_ops(), 14);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "Is a directory (os error 21)");
  EXPECT_EQ(names_in(config), std::vector<std::string>{"vorlane.db"});
  EXPECT_EQ(names_in(data), std::vector<std::string>{"vorlane.db"});
}

TEST_F(DatabaseBackupTest, ABackupNameTakenByALinkIsRefusedAndLeftAlone) {
  make_database(config, "db", "log");
  write_file(dir / "elsewhere", "not a backup");
  // The link leads to an ordinary file, so a check that follows links would take it for a finished
  // backup and answer success with unrelated contents.
  fs::create_symlink(dir / "elsewhere", config / "vorlane.pre-v14.bak");
  auto answer = backup_database(app, os::system_file_ops(), 14);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "File exists (os error 17)");
  EXPECT_EQ(fs::read_symlink(config / "vorlane.pre-v14.bak"), dir / "elsewhere");
  EXPECT_EQ(read_file(dir / "elsewhere"), "not a backup");
  // No vorlane.pre-v14.bak-wal is listed: a refused main file must not leave its log copy behind.
  EXPECT_EQ(names_in(config), (std::vector<std::string>{"vorlane.db", "vorlane.db-wal",
                                                        "vorlane.pre-v14.bak"}));
}

// A backup killed in the middle leaves its temporary copy (as large as the database). The next
// backup removes those of processes that no longer run, and only those.
TEST_F(DatabaseBackupTest, TemporaryCopiesOfEndedProcessesAreRemovedByTheNextBackup) {
  make_database(config, "db", "");
  // Yields a process ID that is known to have ended. The wait matters, because a child that has
  // exited but was not waited for still occupies its ID.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  const std::string dead = std::to_string(ended), self = std::to_string(getpid());
  // A temporary name is the backup's name, a process ID, a hyphen, a sequence number and ".part".
  // The first three cover a main file, a log copy and a labelled backup.
  const std::vector<std::string> stale = {
      "vorlane.pre-v3.bak." + dead + "-0.part", "vorlane.pre-v3.bak-wal." + dead + "-1.part",
      "vorlane.sync-1700000000.bak." + dead + "-12.part",
      "vorlane.pre-v2.bak." + self + "-99.part"};  // this process's, but no copy is writing it
  // After the entry of the running process, each name misses the pattern in one place: the start,
  // a process ID that is no number, an absent sequence number, a different ending.
  const std::vector<std::string> kept = {
      "vorlane.pre-v3.bak.1-0.part",  // the process 1 still runs
      "notes." + dead + "-0.part", "vorlane.pre-v3.bak.x-0.part", "vorlane.pre-v3.bak." + dead + "-.part",
      "vorlane.pre-v3.bak." + dead + "-0.partial", "vorlane.db"};
  for (const auto& name : stale) write_file(config / name, "partial copy");
  for (const auto& name : kept) {
    if (name != "vorlane.db") write_file(config / name, "not ours to remove");
  }

  ASSERT_TRUE(backup_database(app, os::system_file_ops(), 14).ok());
  std::vector<std::string> expected = kept;
  expected.push_back("vorlane.pre-v14.bak");
  // Vectors compare element by element, so the expected names must be in the same sorted order as
  // the listing.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(config), expected);
}

// A failure in either copy answers its text and leaves nothing new beside the database.
TEST_F(DatabaseBackupTest, AFailedCopyLeavesNeitherBackupNorLogCopy) {
  const std::string main = pattern(30000, 5), log = pattern(12000, 6);
  make_database(config, main, log);
  // `text` is the whole answer expected. Failures of the log copy carry a prefix that says so,
  // while those of the main copy are passed on bare.
  struct Case {
    const char* what;
    std::function<void(FaultyFileOps&)> arrange;
    std::string text;
  };
  // The occurrence numbers rest on the order of work: the main file is copied first, so flush 1 is
  // the main copy's, while open_read 2 and size 2 belong to the log. Publication runs the other
  // way round, log first. Changing either order means renumbering these cases.
  const std::vector<Case> cases = {
      {"main copy cannot be flushed",
       [](FaultyFileOps& f) { f.fail_at(Step::flush, 1, os::os_failure(EIO)); },
       "Input/output error (os error 5)"},
      {"log cannot be opened",
       [](FaultyFileOps& f) { f.fail_at(Step::open_read, 2, os::os_failure(EACCES)); },
       "could not back up the write-ahead log: Permission denied (os error 13)"},
      {"log copy's size cannot be read",
       [](FaultyFileOps& f) { f.fail_at(Step::size, 2, os::os_failure(EIO)); },
       "could not back up the write-ahead log: Input/output error (os error 5)"},
      {"log copy runs out of space",
       [](FaultyFileOps& f) { f.fail_where(Step::write, ".bak-wal.", os::os_failure(ENOSPC)); },
       "could not back up the write-ahead log: No space left on device (os error 28)"},
      {"log copy cannot be published",
       [](FaultyFileOps& f) {
         // A refused link alone is not a failure, since publication then tries a rename. Both must
         // fail, and the answer carries the rename's error, EINVAL, not the link's EPERM.
         f.fail_at(Step::link, 1, os::os_failure(EPERM));
         f.fail_at(Step::rename, 1, os::os_failure(EINVAL));
       },
       "could not back up the write-ahead log: Invalid argument (os error 22)"},
      {"main copy cannot be published after the log copy was",
       [](FaultyFileOps& f) {
         // Link 1 publishes the log copy and succeeds without a rename, so link 2 and rename 1 are
         // both the main copy's. By then the log copy already has its final name and has to be
         // taken away again.
         f.fail_at(Step::link, 2, os::os_failure(EPERM));
         f.fail_at(Step::rename, 1, os::os_failure(EIO));
       },
       "Input/output error (os error 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new object for each case starts the call counts at zero again, which the occurrence
    // numbers need.
    FaultyFileOps files;
    c.arrange(files);

    auto answer = backup_database(app, files, 14);

    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), c.text);
    // This also prepares the next case: a backup left here would be answered as it is, and the
    // next fault would not be reached.
    EXPECT_EQ(names_in(config), (std::vector<std::string>{"vorlane.db", "vorlane.db-wal"}));
    EXPECT_EQ(read_file(config / "vorlane.db"), main);
    EXPECT_EQ(read_file(config / "vorlane.db-wal"), log);
  }
}

}  // namespace
}  // namespace yx::backup
