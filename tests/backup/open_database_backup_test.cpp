// Backups of the database while the SQL service holds it open. POSIX record locks belong to the
// process and go with the first descriptor of the file that is closed, so the backup must never
// open the database or its log itself: it copies through the service's connection instead.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <future>
#include <string>
#include <vector>

#include "../sql/sql_test_support.h"
#include "backup/database_backup.h"
#include "test_support.h"

namespace yx::backup {
namespace {

using namespace testing;
using platform::sql::testing::answer_of;
using platform::sql::testing::BlockingSql;

constexpr const char* kDb = "sqlite:vorlane.db";

// The rows of table `t` in a database file, read with a connection of this test's own (the file
// is a backup nobody else holds).
std::vector<std::string> rows_in(const fs::path& file) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT x FROM t ORDER BY rowid", -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW) rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

class OpenDatabaseBackup : public ::testing::Test {
 protected:
  OpenDatabaseBackup() {
    app.databases = &sql.service;
    answer_of(sql.load(kDb));
    answer_of(sql.execute(kDb, "CREATE TABLE t(x TEXT)"));
    // Small writes stay in the write-ahead log: only a copy through the connection sees them all.
    for (const char* row : {"one", "two", "three"}) answer_of(sql.execute(kDb, "INSERT INTO t VALUES ($1)", nlohmann::ordered_json::array({row})));
  }

  // Runs a backup where the command runs it, on the service's thread, and waits for its answer.
  Result<std::optional<std::string>> on_service_thread(std::function<Result<std::optional<std::string>>()> backup) {
    std::promise<Result<std::optional<std::string>>> done;
    sql.service.run_in_order([&] { done.set_value(backup()); });
    return done.get_future().get();
  }

  // Records in `touched` every file call of `files` that concerns the database or its log, other
  // than a metadata query.
  void watch_database_files(FaultyFileOps& files) {
    files.before([this](Step step, const fs::path& path) {
      const std::string name = path.filename().string();
      if (step == Step::metadata || step == Step::link_metadata) return;
      if (name == "vorlane.db" || name == "vorlane.db-wal" || name == "vorlane.db-shm")
        touched.push_back(std::string(step_name(step)) + " " + name);
    });
  }

  TempDir dir;
  BlockingSql sql{dir.path()};
  FakeApp app{dir.path()};
  std::vector<std::string> touched;
};

TEST_F(OpenDatabaseBackup, CopiesThroughTheConnectionWithoutOpeningTheDatabaseFiles) {
  ASSERT_TRUE(fs::exists(dir / "vorlane.db-wal"));
  FaultyFileOps files;
  watch_database_files(files);

  auto by_version = on_service_thread([&] { return backup_database(app, files, 7); });
  ASSERT_TRUE(by_version.ok()) << by_version.error();
  EXPECT_EQ(*by_version, (dir / "vorlane.pre-v7.bak").string());
  auto by_label = on_service_thread([&] {
    return backup_database_labeled(app, files, std::chrono::system_clock::time_point{} + std::chrono::seconds(5),
                                   "Before sync");
  });
  ASSERT_TRUE(by_label.ok()) << by_label.error();
  EXPECT_EQ(*by_label, (dir / "vorlane.before-sync-5.bak").string());

  EXPECT_TRUE(touched.empty()) << touched.front();
  for (const char* name : {"vorlane.pre-v7.bak", "vorlane.before-sync-5.bak"}) {
    SCOPED_TRACE(name);
    // One complete file, what the log held included; no log copy beside it.
    EXPECT_FALSE(fs::exists(dir / (std::string(name) + "-wal")));
    EXPECT_EQ(rows_in(dir / name), (std::vector<std::string>{"one", "two", "three"}));
  }
  EXPECT_TRUE(temporaries_in(dir.path()).empty());

  // The service goes on as before; a second backup of the same name answers the first.
  answer_of(sql.execute(kDb, "INSERT INTO t VALUES ('four')"));
  auto again = on_service_thread([&] { return backup_database(app, files, 7); });
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(rows_in(dir / "vorlane.pre-v7.bak").size(), 3u);
}

// The page may be inside a transaction of its own when the backup's turn comes: the copy is the
// database as last committed, and the transaction goes on undisturbed.
TEST_F(OpenDatabaseBackup, ATransactionInProgressIsNotInTheCopyAndGoesOn) {
  answer_of(sql.execute(kDb, "BEGIN IMMEDIATE"));
  answer_of(sql.execute(kDb, "INSERT INTO t VALUES ('uncommitted')"));
  auto copied = on_service_thread([&] { return backup_database(app, os::system_file_ops(), 9); });
  ASSERT_TRUE(copied.ok()) << copied.error();
  answer_of(sql.execute(kDb, "COMMIT"));
  EXPECT_EQ(rows_in(dir / "vorlane.pre-v9.bak"), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT count(*) AS n FROM t")), nlohmann::ordered_json::parse(R"([{"n":4}])"));
}

TEST_F(OpenDatabaseBackup, AFailedCopyLeavesNothingAndAStaleLogCopyNeverPairsWithTheBackup) {
  // A log copy left beside the name by an earlier, unfinished backup of files.
  write_file(dir / "vorlane.pre-v8.bak-wal", "stale log");
  FaultyFileOps failing;
  failing.fail_at(Step::flush, 1, fail("Input/output error (os error 5)"));
  auto failed = on_service_thread([&] { return backup_database(app, failing, 8); });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "Input/output error (os error 5)");
  EXPECT_FALSE(fs::exists(dir / "vorlane.pre-v8.bak"));
  EXPECT_TRUE(temporaries_in(dir.path()).empty());

  auto done = on_service_thread([&] { return backup_database(app, os::system_file_ops(), 8); });
  ASSERT_TRUE(done.ok()) << done.error();
  EXPECT_FALSE(fs::exists(dir / "vorlane.pre-v8.bak-wal"));  // before reading the backup makes one
  EXPECT_EQ(rows_in(dir / "vorlane.pre-v8.bak").size(), 3u);
}

}  // namespace
}  // namespace yx::backup
