// The SQL service against real SQLite files in throwaway folders.
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sql_test_support.h"

namespace yx::platform::sql::testing {
namespace {

namespace fs = std::filesystem;

const std::string kDb = "sqlite:test.db";

class SqlServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(answer_of(sql.load(kDb)), ordered_json(kDb)); }

  // Order matters: folder is built from dir and sql from folder, and destruction runs the other
  // way, so sql ends before dir does.
  TempDir dir;
  fs::path folder = dir.path() / "app.yoxel.vorlane";
  BlockingSql sql{folder};
};

// A value read straight from the file with a connection of the test's own.
std::string pragma_from_file(const fs::path& file, const std::string& pragma) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  std::string value = "<none>";
  if (sqlite3_prepare_v2(db, ("PRAGMA " + pragma).c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  // The text from sqlite3_column_text belongs to the statement and has been copied by now. The
  // statement goes first because sqlite3_close refuses to close a connection with unfinished
  // statements; finalizing a null statement after a failed prepare does nothing.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return value;
}

TEST_F(SqlServiceTest, LoadCreatesFolderAndFileInWalModeWithForeignKeys) {
  EXPECT_TRUE(fs::is_regular_file(folder / "test.db"));
  EXPECT_EQ(answer_of(sql.select(kDb, "PRAGMA journal_mode")), ordered_json::parse(R"([{"journal_mode":"wal"}])"));
  EXPECT_EQ(answer_of(sql.select(kDb, "PRAGMA foreign_keys")), ordered_json::parse(R"([{"foreign_keys":1}])"));
  // WAL is a property of the file itself, not only of our connection.
  EXPECT_EQ(pragma_from_file(folder / "test.db", "journal_mode"), "wal");

  answer_of(sql.execute(kDb, "CREATE TABLE parent(id INTEGER PRIMARY KEY);"
                             "CREATE TABLE child(parent_id INTEGER REFERENCES parent(id))"));
  // Row 7 has no parent. By default SQLite enforces such references only on a connection that has
  // foreign_keys switched on, so this failure proves the setting works and is not just reported.
  EXPECT_EQ(error_of(sql.execute(kDb, "INSERT INTO child VALUES (7)")), "FOREIGN KEY constraint failed");
  EXPECT_TRUE(fs::exists(folder / "test.db-wal"));
}

TEST_F(SqlServiceTest, RefusesAddressesThatLeaveTheFolder) {
  // std::string and not const char*, because one case holds a NUL: its length 13 is 7 for
  // "sqlite:" plus 6 for the name, and 29 is the 23 characters of the message's start plus the
  // same 6.
  const struct {
    std::string url;
    std::string error;
  } cases[] = {
      {"sqlite:../escape.db", "invalid database name: ../escape.db"},
      {"sqlite:..", "invalid database name: .."},
      {"sqlite:a..b.db", "invalid database name: a..b.db"},
      {"sqlite:" + (dir.path() / "abs.db").string(), "invalid database name: " + (dir.path() / "abs.db").string()},
      {"sqlite:sub/x.db", "invalid database name: sub/x.db"},
      {"sqlite:sub\\x.db", "invalid database name: sub\\x.db"},
      {"sqlite:C:x.db", "invalid database name: C:x.db"},
      {"sqlite:", "invalid database name: "},
      {std::string("sqlite:a\0b.db", 13), std::string("invalid database name: a\0b.db", 29)},
      {"vorlane.db", "unsupported database address: vorlane.db"},
      {"postgres://localhost/x", "unsupported database address: postgres://localhost/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(sql.load(c.url)), c.error) << c.url;
  // A refusal must come before anything touches the disk.
  EXPECT_FALSE(fs::exists(dir.path() / "escape.db"));
  EXPECT_FALSE(fs::exists(dir.path() / "abs.db"));
  EXPECT_FALSE(fs::exists(folder / "sub"));
  // This is the file the name with the NUL would give if it were cut at that character.
  EXPECT_FALSE(fs::exists(folder / "a"));
}

TEST_F(SqlServiceTest, LoadingAgainReusesTheConnectionAndCloseEndsIt) {
  // A temporary table lives only on the connection that made it.
  answer_of(sql.execute(kDb, "CREATE TEMP TABLE scratch(x)"));
  answer_of(sql.execute(kDb, "CREATE TABLE kept(x)"));
  answer_of(sql.execute(kDb, "INSERT INTO kept VALUES ('stays')"));
  EXPECT_EQ(answer_of(sql.load(kDb)), ordered_json(kDb));
  // A count of 0, and not a missing table, shows that the second load kept the first connection.
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT count(*) AS n FROM scratch")), ordered_json::parse(R"([{"n":0}])"));

  EXPECT_EQ(answer_of(sql.close(kDb)), ordered_json(true));
  EXPECT_EQ(error_of(sql.select(kDb, "SELECT 1")), "database sqlite:test.db not loaded");
  // Closing is not idempotent: the second close of the same name is an error.
  EXPECT_EQ(error_of(sql.close(kDb)), "database sqlite:test.db not loaded");

  answer_of(sql.load(kDb));
  EXPECT_EQ(error_of(sql.select(kDb, "SELECT * FROM scratch")), "no such table: scratch");
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT x FROM kept")), ordered_json::parse(R"([{"x":"stays"}])"));

  // Closing without a name closes every database.
  answer_of(sql.load("sqlite:other.db"));
  EXPECT_EQ(answer_of(sql.close(std::nullopt)), ordered_json(true));
  EXPECT_EQ(error_of(sql.execute("sqlite:other.db", "SELECT 1")), "database sqlite:other.db not loaded");
  EXPECT_EQ(error_of(sql.execute(kDb, "SELECT 1")), "database sqlite:test.db not loaded");
}

TEST_F(SqlServiceTest, ValuesRoundTripWithTheirTypes) {
  // 18446744073709551615 is past the largest signed 64-bit integer, so it is stored as a real and
  // comes back rounded. Arrays and objects are stored as their JSON text, with the key order of
  // the request kept, and come back as a string.
  const struct {
    const char* bound;     // the JSON value handed to execute
    const char* read;      // the JSON select answers for it
    const char* sql_type;  // what SQLite stored
  } cases[] = {
      {"null", "null", "null"},
      {"true", "1", "integer"},
      {"false", "0", "integer"},
      {"42", "42", "integer"},
      {"-7", "-7", "integer"},
      {"9223372036854775807", "9223372036854775807", "integer"},
      {"18446744073709551615", "1.8446744073709552e+19", "real"},
      {"1.5", "1.5", "real"},
      {"2.0", "2.0", "real"},
      {R"("text")", R"("text")", "text"},
      {R"("")", R"("")", "text"},
      {R"("ünï ✓ \"q\"")", R"("ünï ✓ \"q\"")", "text"},
      {R"([1,"a",null])", R"("[1,\"a\",null]")", "text"},
      {R"({"b":1,"a":[2]})", R"("{\"b\":1,\"a\":[2]}")", "text"},
  };
  answer_of(sql.execute(kDb, "CREATE TABLE t(v)"));  // no declared type: values keep their own
  for (const auto& c : cases)
    answer_of(sql.execute(kDb, "INSERT INTO t(v) VALUES ($1)", ordered_json::array({ordered_json::parse(c.bound)})));
  ordered_json rows = answer_of(sql.select(kDb, "SELECT v, typeof(v) AS type FROM t ORDER BY rowid"));
  ASSERT_EQ(rows.size(), std::size(cases));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Compared as text because nlohmann treats 2 and 2.0 as equal values, which would hide a real
    // that came back as an integer.
    EXPECT_EQ(rows[i]["v"].dump(), cases[i].read) << cases[i].bound;
    EXPECT_EQ(rows[i]["type"], cases[i].sql_type) << cases[i].bound;
  }
}

TEST_F(SqlServiceTest, RowsKeepColumnOrderAndReadBlobsAndBrokenText) {
  // The names are out of alphabetical order, so a reply built on a sorted map would fail. A blob
  // is read as an array of byte values, x'00ff10' as [0,255,16], and an empty blob as [] and not
  // null.
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT 1 AS z, 2.5 AS a, NULL AS m, x'00ff10' AS b, x'' AS e")).dump(),
            R"([{"z":1,"a":2.5,"m":null,"b":[0,255,16],"e":[]}])");
  // Text that is not UTF-8 must not break the reply.
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT CAST(x'61ff62' AS TEXT) AS t"))[0]["t"], "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT 1 AS x WHERE 0")), ordered_json::array());
}

TEST_F(SqlServiceTest, ParametersBindByTheirNumber) {
  answer_of(sql.execute(kDb, "CREATE TABLE p(id TEXT, a TEXT, b TEXT, n INTEGER)"));
  // $3 puts "id1" in id, $1 puts "same" in both a and b, and $2 puts 5 in n: position in the
  // statement plays no part.
  answer_of(sql.execute(kDb, "INSERT INTO p VALUES ($3, $1, $1, $2)", ordered_json::parse(R"(["same", 5, "id1"])")));
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT * FROM p")).dump(), R"([{"id":"id1","a":"same","b":"same","n":5}])");
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT $2 AS second, $1 AS first, $2 AS again", ordered_json::parse(R"(["x","y"])"))).dump(),
            R"([{"second":"y","first":"x","again":"y"}])");
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT id FROM p WHERE a=$1 OR b=$1", ordered_json::parse(R"(["same"])"))).dump(),
            R"([{"id":"id1"}])");
  // A value the statement does not use is ignored; a missing value list counts as empty.
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT $1 AS v", ordered_json::parse("[1, 2]"))).dump(), R"([{"v":1}])");
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT 3 AS v", nullptr)).dump(), R"([{"v":3}])");
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT value FROM (SELECT 1 AS value UNION SELECT 2 UNION SELECT 3) ORDER BY value LIMIT $1",
                                 ordered_json::parse("[2]"))).dump(),
            R"([{"value":1},{"value":2}])");
  // A bare ? takes the next number after the largest used so far, here 1; ?3 reads the third value
  // and the second is left unused.
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT ? AS a, ?3 AS c", ordered_json::parse("[1, 2, 3]"))).dump(), R"([{"a":1,"c":3}])");
}

TEST_F(SqlServiceTest, ParameterErrorsRunNothing) {
  answer_of(sql.execute(kDb, "CREATE TABLE q(a, b)"));
  // Two values cannot serve $3 although only two parameters appear, because a parameter is matched
  // with the list by its number. A null list fails like an empty one, and a bare ? is reported by
  // the number SQLite gives it, ?2 for the second.
  const struct {
    const char* query;
    const char* values;
    const char* error;
  } cases[] = {
      {"INSERT INTO q VALUES ($1, $3)", R"(["a","b"])", "wrong number of parameters: $3 used but 2 value(s) given"},
      {"INSERT INTO q VALUES ($1, $2)", "[]", "wrong number of parameters: $1 used but 0 value(s) given"},
      {"INSERT INTO q VALUES ($1, $2)", "null", "wrong number of parameters: $1 used but 0 value(s) given"},
      {"INSERT INTO q VALUES (?, ?)", "[1]", "wrong number of parameters: ?2 used but 1 value(s) given"},
      {"INSERT INTO q VALUES (:a, 1)", "[1]", "unsupported parameter: :a (use $1, $2, ...)"},
      {"INSERT INTO q VALUES ($name, 1)", "[1]", "unsupported parameter: $name (use $1, $2, ...)"},
      {"INSERT INTO q VALUES ($0, 1)", "[1]", "unsupported parameter: $0 (use $1, $2, ...)"},
      {"INSERT INTO q VALUES ($1, 1)", R"({"a":1})", "values must be an array"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(error_of(sql.execute(kDb, c.query, ordered_json::parse(c.values))), c.error) << c.query;
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT count(*) AS n FROM q")).dump(), R"([{"n":0}])");
}

TEST_F(SqlServiceTest, ExecuteRunsEveryStatementOfAScript) {
  // A whole schema script in one call, with white space and a comment after the last statement.
  EXPECT_EQ(answer_of(sql.execute(kDb, R"(
      CREATE TABLE IF NOT EXISTS task (id TEXT PRIMARY KEY, title TEXT NOT NULL, created_at TEXT NOT NULL);
      CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
      -- done
  )")).dump(), R"({"rowsAffected":0,"lastInsertId":0})");
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")).dump(),
            R"([{"name":"settings"},{"name":"task"}])");

  // Every statement gets the same values; the rows they change add up.
  ordered_json values = ordered_json::parse(R"(["2024-05-01T10:00:00.000Z"])");
  // One row from each INSERT and two from the UPDATE make 4. The id stays 2, the rowid of 'b',
  // since an UPDATE does not move it.
  EXPECT_EQ(answer_of(sql.execute(kDb, "INSERT INTO task VALUES ('a','A',$1); INSERT INTO task VALUES ('b','B',$1);"
                                       "UPDATE task SET title = title || '!' WHERE created_at = $1", values)),
            ordered_json::parse(R"({"rowsAffected":4,"lastInsertId":2})"));
  // Statements that change no rows themselves count nothing, even right after ones that did.
  EXPECT_EQ(answer_of(sql.execute(kDb, "CREATE INDEX task_created ON task(created_at); PRAGMA user_version = 3"))["rowsAffected"], 0);
  EXPECT_EQ(answer_of(sql.execute(kDb, "BEGIN IMMEDIATE"))["rowsAffected"], 0);
  EXPECT_EQ(answer_of(sql.execute(kDb, "COMMIT"))["rowsAffected"], 0);
  EXPECT_EQ(answer_of(sql.execute(kDb, "UPDATE task SET title='x' WHERE id='none'"))["rowsAffected"], 0);

  // A failing statement stops the script; those before it stay done.
  EXPECT_EQ(error_of(sql.execute(kDb, "INSERT INTO settings VALUES ('k','v'); INSERT INTO nowhere VALUES (1); "
                                      "INSERT INTO settings VALUES ('k2','v2')")),
            "no such table: nowhere");
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT key FROM settings")).dump(), R"([{"key":"k"}])");
  // The explicit length carries the text past the NUL. Taken as a C string it would end after the
  // first statement, and the rest would be dropped unnoticed.
  EXPECT_EQ(error_of(sql.execute(kDb, std::string("SELECT 1;\0DROP TABLE task", 24))),
            "statement text contains a NUL character");
}

TEST_F(SqlServiceTest, TransactionsSpanSeparateCalls) {
  answer_of(sql.execute(kDb, "CREATE TABLE t(v)"));
  // Each statement is a call of its own, so this works only if they all reach one connection. The
  // rollback discards 1; the second transaction keeps 2 and the version, which SQLite also writes
  // as part of the transaction.
  for (const char* statement : {"BEGIN IMMEDIATE", "INSERT INTO t VALUES (1)", "ROLLBACK",
                                "BEGIN IMMEDIATE", "INSERT INTO t VALUES (2)", "PRAGMA user_version = 2", "COMMIT"})
    answer_of(sql.execute(kDb, statement));
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT v FROM t")).dump(), R"([{"v":2}])");
  EXPECT_EQ(answer_of(sql.select(kDb, "PRAGMA user_version")).dump(), R"([{"user_version":2}])");
}

TEST_F(SqlServiceTest, SqliteMessagesPassThroughUnchanged) {
  answer_of(sql.execute(kDb, "CREATE TABLE task (id TEXT PRIMARY KEY, title TEXT NOT NULL, flag INTEGER)"));
  answer_of(sql.execute(kDb, "INSERT INTO task VALUES ('a', 'A', 0)"));
  const struct {
    const char* query;
    const char* error;
  } cases[] = {
      {"SELECT * FROM foo", "no such table: foo"},
      {"ALTER TABLE task ADD COLUMN flag INTEGER NOT NULL DEFAULT 0", "duplicate column name: flag"},
      {"SELEC 1", "near \"SELEC\": syntax error"},
      {"INSERT INTO task VALUES ('a', 'again', 0)", "UNIQUE constraint failed: task.id"},
      {"INSERT INTO task VALUES ('b', NULL, 0)", "NOT NULL constraint failed: task.title"},
      {"SELECT nope FROM task", "no such column: nope"},
      {"COMMIT", "cannot commit - no transaction is active"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(sql.execute(kDb, c.query)), c.error) << c.query;
  EXPECT_EQ(error_of(sql.select(kDb, "SELECT * FROM foo")), "no such table: foo");
}

TEST_F(SqlServiceTest, EngineSupportsTheStatementFormsTheDataLayerUses) {
  // The statements build on each other: the two rows share a uid but have no feed_id, so the
  // partial index skips them; the later date then wins the conflict on 'a'; last, LIMIT -1 OFFSET
  // 1 picks every row but the newest, which removes 'b' and leaves 'a' at 2024-02-01.
  const char* statements[] = {
      "CREATE TABLE ev (id TEXT PRIMARY KEY, feed_id TEXT, uid TEXT, rid TEXT, updated_at TEXT NOT NULL)",
      "CREATE UNIQUE INDEX IF NOT EXISTS ev_uid ON ev (feed_id, uid, rid) WHERE feed_id IS NOT NULL",
      "CREATE INDEX IF NOT EXISTS ev_updated ON ev (updated_at DESC)",
      "INSERT INTO ev VALUES ('a', NULL, 'u', NULL, '2024-01-01'), ('b', NULL, 'u', NULL, '2024-01-02')",
      "INSERT INTO ev (id, updated_at) VALUES ('a', '2024-02-01') ON CONFLICT(id) DO UPDATE SET "
      "updated_at = excluded.updated_at WHERE excluded.updated_at > ev.updated_at",
      "DELETE FROM ev WHERE id IN (SELECT id FROM ev ORDER BY updated_at DESC LIMIT -1 OFFSET 1)",
  };
  for (const char* statement : statements) answer_of(sql.execute(kDb, statement));
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT id, updated_at FROM ev")).dump(), R"([{"id":"a","updated_at":"2024-02-01"}])");
}

// Statements reach only the database they were sent to: nothing a statement names becomes a file
// elsewhere, or another program's database, and no code is loaded.
TEST_F(SqlServiceTest, StatementsReachNoOtherFileAndLoadNoCode) {
  answer_of(sql.execute(kDb, "CREATE TABLE t (x); INSERT INTO t VALUES (1)"));
  const fs::path outside = dir.path() / "outside.db";
  {
    // Another program's database, which an ATTACH could read or empty.
    std::ofstream(outside, std::ios::binary).flush();
    // A second service rooted one folder up. It ends with this block, closing its connection, so
    // SQLite has removed the -wal and -shm files before the folder is listed below.
    BlockingSql other(dir.path());
    answer_of(other.load("sqlite:outside.db"));
    answer_of(other.execute("sqlite:outside.db", "CREATE TABLE secret (x); INSERT INTO secret VALUES ('kept')"));
  }
  const std::string attach = " is not allowed: statements reach only the database they were sent to";
  const struct {
    std::string query;
    std::string error;
  } cases[] = {
      {"ATTACH DATABASE '" + outside.string() + "' AS other", "ATTACH" + attach},
      {"ATTACH '" + (dir.path() / "new.db").string() + "' AS other", "ATTACH" + attach},
      {"ATTACH '' AS scratch", "ATTACH" + attach},
      {"DETACH other", "DETACH" + attach},
      {"VACUUM INTO '" + (dir.path() / "copy.db").string() + "'", "VACUUM INTO is not allowed: statements write no other database file"},
      {"VACUUM main INTO 'file:" + (dir.path() / "uri.db").string() + "'", "VACUUM INTO is not allowed: statements write no other database file"},
      {"PRAGMA temp_store_directory = '" + dir.path().string() + "'",
       "PRAGMA temp_store_directory is not allowed: it changes the files the database is kept in"},
      {"PRAGMA journal_mode = DELETE", "PRAGMA journal_mode is not allowed: it changes the files the database is kept in"},
      {"PRAGMA main.JOURNAL_MODE = OFF", "PRAGMA JOURNAL_MODE is not allowed: it changes the files the database is kept in"},
      {"SELECT load_extension('" + (dir.path() / "evil.so").string() + "')",
       "load_extension is not allowed: statements load no code"},
  };
  // Both entry points are tried, since a rule kept by execute alone would let select run the same
  // statements.
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(sql.execute(kDb, c.query)), c.error) << c.query;
    EXPECT_EQ(error_of(sql.select(kDb, c.query)), c.error) << c.query;
  }
  // A refused statement stops its script, as any failing statement does.
  EXPECT_EQ(error_of(sql.execute(kDb, "INSERT INTO t VALUES (2); ATTACH '" + outside.string() + "' AS o; INSERT INTO t VALUES (3)")),
            "ATTACH" + attach);
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT x FROM t")).dump(), R"([{"x":1},{"x":2}])");

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // new.db, copy.db and uri.db would show up here had a refused statement run. The listing comes
  // before outside.db is opened again, because opening a database in WAL mode can create companion
  // files.
  EXPECT_EQ(names, (std::vector<std::string>{"app.yoxel.vorlane", "outside.db"}));
  EXPECT_EQ(pragma_from_file(outside, "user_version"), "0");

  // What the data layer and the service itself use still works: the schema version, reading the
  // journal mode, the table's shape, and compacting the database in place.
  answer_of(sql.execute(kDb, "PRAGMA user_version = 7"));
  EXPECT_EQ(answer_of(sql.select(kDb, "PRAGMA user_version")).dump(), R"([{"user_version":7}])");
  EXPECT_EQ(answer_of(sql.select(kDb, "PRAGMA journal_mode")).dump(), R"([{"journal_mode":"wal"}])");
  EXPECT_EQ(answer_of(sql.select(kDb, "PRAGMA table_info(t)")).size(), 1u);
  answer_of(sql.execute(kDb, "VACUUM"));
  EXPECT_EQ(answer_of(sql.select(kDb, "SELECT count(*) AS n FROM t")).dump(), R"([{"n":2}])");
}

// SQLite gives the journal, the log and its index the database file's mode: a database the service
// creates is the user's alone, and so is every file beside it, whatever the file-creation mask.
TEST(SqlServiceFiles, ADatabaseAndItsCompanionsAreTheUsersAlone) {
  // Under this mask a file asked for with 0666 becomes 0644 and a folder asked for with 0777
  // becomes 0755, both readable by others, so the 0600 and 0700 below must be asked for by the
  // service. The mask belongs to the whole process, so it is put back once the files exist.
  const mode_t mask = ::umask(022);
  TempDir dir;
  BlockingSql sql(dir.path() / "app.yoxel.vorlane");
  answer_of(sql.load(kDb));
  answer_of(sql.execute(kDb, "CREATE TABLE t (x); INSERT INTO t VALUES ('a task title')"));
  ::umask(mask);
  const fs::path folder = dir.path() / "app.yoxel.vorlane";
  // The log and its index are there only while a connection is open, so sql must still be alive
  // here.
  for (const char* name : {"test.db", "test.db-wal", "test.db-shm"}) {
    struct stat st {};
    ASSERT_EQ(::stat((folder / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
  }
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// Eight threads queue 150 inserts each, 1200 in all, and three records must agree: the tickets in
// reply order, the thread of each reply and the rowids in the file.
TEST(SqlServiceOrder, CallsRunInArrivalOrderOnTheServiceThread) {
  TempDir dir;
  constexpr int kThreads = 8;
  constexpr int kCallsEach = 150;
  // These outlive the service below, because replies still run, and write here, while its
  // destructor works off the queue.
  std::vector<int> replied;        // tickets in the order their replies ran
  std::vector<bool> on_service;    // whether each reply ran on the service thread
  std::mutex replied_mu;
  std::thread::id service_thread;
  {
    BlockingSql sql(dir.path());
    service_thread = sql.service.thread_id();
    ASSERT_NE(service_thread, std::this_thread::get_id());
    answer_of(sql.load(kDb));
    answer_of(sql.execute(kDb, "CREATE TABLE log(ticket INTEGER)"));

    // The ticket lock makes the order of arrival known: ticket n is the n-th call to arrive.
    std::mutex ticket_mu;
    int next_ticket = 0;
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
      callers.emplace_back([&] {
        for (int i = 0; i < kCallsEach; ++i) {
          // Held across both taking the ticket and queueing the call. Released in between, a
          // thread with ticket 6 could queue ahead of ticket 5, and the order checks below would
          // fail although the service kept its order.
          std::lock_guard lock(ticket_mu);
          const int ticket = next_ticket++;
          sql.service.execute(kDb, "INSERT INTO log VALUES ($1)", ordered_json::array({ticket}),
                              [&, ticket, service_thread](Result<std::string> r) {
                                std::lock_guard lock(replied_mu);
                                EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
                                replied.push_back(ticket);
                                on_service.push_back(std::this_thread::get_id() == service_thread);
                              });
        }
      });
    }
    // Joined inside the block, so nothing more is queued when the service starts to end, and
    // ticket_mu outlives its users.
    for (auto& caller : callers) caller.join();
    // Leaving the scope destroys the service: every queued call must still run and reply.
  }
  ASSERT_EQ(replied.size(), static_cast<std::size_t>(kThreads * kCallsEach));
  for (std::size_t i = 0; i < replied.size(); ++i) {
    ASSERT_EQ(replied[i], static_cast<int>(i));
    ASSERT_TRUE(on_service[i]);
  }
  // A new connection reads the file, so the inserts are shown to be stored, and in ticket order by
  // rowid.
  BlockingSql reopened(dir.path());
  answer_of(reopened.load(kDb));
  ordered_json rows = answer_of(reopened.select(kDb, "SELECT ticket FROM log ORDER BY rowid"));
  ASSERT_EQ(rows.size(), replied.size());
  for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i]["ticket"], static_cast<int>(i));
}

// Native code's read, on the service thread: it loads the database the way a page does (so the
// page's own load finds it open) and fails with the load's and the statement's texts.
TEST(SqlServiceLoad, NativeCodeReadsThroughTheServicesOwnConnection) {
  TempDir dir;
  BlockingSql sql(dir.path() / "app");
  auto read = [&sql](const std::string& url, std::string query) {
    // Turns the queued call into a blocking one. Capturing by reference holds because get()
    // returns only after the closure has set the result. The caller must be on a thread other than
    // the service's, which would otherwise wait for itself.
    std::promise<Result<ordered_json>> done;
    sql.service.run_in_order([&] { done.set_value(sql.service.load_and_select(url, query)); });
    return done.get_future().get();
  };
  EXPECT_EQ(read(kDb, "SELECT key FROM settings").error(), "no such table: settings");
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "app" / "test.db"));
  // Loaded: a page's statements run on that connection without a load of their own.
  answer_of(sql.execute(kDb, "CREATE TABLE settings (key TEXT, value TEXT); INSERT INTO settings VALUES ('a', '1')"));
  EXPECT_EQ(read(kDb, "SELECT key, value FROM settings")->dump(), R"([{"key":"a","value":"1"}])");
  // The address rules of a page's load apply to this route too.
  EXPECT_EQ(read("sqlite:../out.db", "SELECT 1").error(), "invalid database name: ../out.db");
}

TEST(SqlServiceLoad, ReportsFilesSqliteCannotOpen) {
  TempDir dir;
  // These 4096 bytes lack SQLite's file header. SQLite does not look at the content when it opens
  // a file, so the error appears only once the load first reads from it.
  std::ofstream(dir.path() / "junk.db") << std::string(4096, 'x');
  fs::create_directory(dir.path() / "dir.db");
  BlockingSql sql(dir.path());
  EXPECT_EQ(error_of(sql.load("sqlite:junk.db")), "file is not a database");
  EXPECT_EQ(error_of(sql.load("sqlite:dir.db")), "unable to open database file");
  // A failed load leaves no entry behind, so the name counts as not loaded.
  EXPECT_EQ(error_of(sql.execute("sqlite:junk.db", "SELECT 1")), "database sqlite:junk.db not loaded");
}

TEST(SqlServiceLoad, ReportsAFolderThatCannotBeCreated) {
  TempDir dir;
  // A plain file stands where the parent folder should be, so creating "app" under it fails with
  // ENOTDIR, which is 20 on Linux.
  std::ofstream(dir.path() / "file") << "not a folder";
  BlockingSql sql(dir.path() / "file" / "app");
  EXPECT_EQ(error_of(sql.load(kDb)), "Not a directory (os error 20)");
}

}  // namespace
}  // namespace yx::platform::sql::testing
