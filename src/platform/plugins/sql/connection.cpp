#include "platform/plugins/sql/connection.h"

#include <climits>
#include <string>

#include "os/file_ops.h"
#include "platform/plugins/sql/binding.h"
#include "platform/plugins/sql/columns.h"

namespace yx::platform::sql {

namespace {

using nlohmann::ordered_json;

struct FinalizeStatement {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

constexpr int kBusyTimeoutMs = 5000;

}  // namespace

Result<std::unique_ptr<Connection>> Connection::open(const std::filesystem::path& file) {
  // SQLite gives the journal, the write-ahead log and its index the database file's own mode, so a
  // database made private here keeps all its files private. A file that exists is left as it is
  // (never opened here: nothing but SQLite opens a database file SQLite may hold).
  if (auto created = os::create_new_file(file)) (void)os::close_file(*created);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return fail(std::move(message));
  }
  std::unique_ptr<Connection> connection(new Connection(db, file));
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // The answer is the mode in force; when a file system cannot hold the shared-memory index the
  // database stays in its old mode and still works, so that is not a failure of the load.
  auto wal = connection->execute("PRAGMA journal_mode=WAL", ordered_json::array());
  if (!wal.ok()) return std::move(wal).take_failure();
  auto keys = connection->execute("PRAGMA foreign_keys=ON", ordered_json::array());
  if (!keys.ok()) return std::move(keys).take_failure();
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  connection->confinement_.install(db);
  return connection;
}

std::string Connection::failure_text() {
  if (auto refusal = confinement_.take_refusal()) return std::move(*refusal);
  return sqlite3_errmsg(db_);
}

Connection::~Connection() { sqlite3_close_v2(db_); }

Result<std::uint64_t> Connection::copy_into(const std::filesystem::path& target) {
  // The copy is read through a read-only connection of its own: it sees the last committed state
  // even while this connection is inside a transaction of the page's (which would refuse a backup
  // from this connection). SQLite keeps the locks of all its connections to one file together, so
  // closing this one takes none of this connection's away.
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> source(raw, sqlite3_close_v2);
  if (rc != SQLITE_OK) return fail(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  sqlite3_busy_timeout(source.get(), kBusyTimeoutMs);

  raw = nullptr;
  rc = sqlite3_open_v2(target.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> copy(raw, sqlite3_close_v2);
  if (rc != SQLITE_OK) return fail(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  // Nobody reads the copy before the caller flushes and publishes it: a journal would only cost.
  if (sqlite3_exec(copy.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) !=
      SQLITE_OK)
    return fail(sqlite3_errmsg(copy.get()));

  sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source.get(), "main");
  if (!backup) return fail(sqlite3_errmsg(copy.get()));
  // All pages in one step: the copy is one consistent snapshot of the database.
  rc = sqlite3_backup_step(backup, -1);
  // Finishing puts the step's error, if any, on the copy's connection.
  if (sqlite3_backup_finish(backup) != SQLITE_OK || rc != SQLITE_DONE) return fail(sqlite3_errmsg(copy.get()));

  auto pragma_value = [&copy](const char* pragma) -> Result<std::uint64_t> {
    sqlite3_stmt* raw_stmt = nullptr;
    if (sqlite3_prepare_v2(copy.get(), pragma, -1, &raw_stmt, nullptr) != SQLITE_OK) return fail(sqlite3_errmsg(copy.get()));
    StatementPtr stmt(raw_stmt);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) return fail(sqlite3_errmsg(copy.get()));
    return static_cast<std::uint64_t>(sqlite3_column_int64(stmt.get(), 0));
  };
  auto pages = pragma_value("PRAGMA page_count");
  if (!pages.ok()) return pages;
  auto page_size = pragma_value("PRAGMA page_size");
  if (!page_size.ok()) return page_size;
  return *pages * *page_size;
}

Result<std::int64_t> Connection::run(std::string_view sql, const ordered_json& values,
                                     const std::function<void(sqlite3_stmt*)>& on_row) {
  // SQLite stops reading at a NUL, which would silently drop the rest of the text.
  if (sql.find('\0') != std::string_view::npos) return fail("statement text contains a NUL character");
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) return fail("statement text too long");

  std::int64_t rows_affected = 0;
  const char* next = sql.data();
  const char* const end = sql.data() + sql.size();
  while (next < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    (void)confinement_.take_refusal();
    confinement_.preparing(true);
    const int prepared = sqlite3_prepare_v2(db_, next, static_cast<int>(end - next), &raw, &tail);
    confinement_.preparing(false);
    if (prepared != SQLITE_OK) return fail(failure_text());
    StatementPtr stmt(raw);
    next = (tail != nullptr && tail > next) ? tail : end;
    if (!stmt) continue;  // only white space or a comment

    if (Status bound = bind_parameters(stmt.get(), values); !bound.ok())
      return std::move(bound).take_failure();
    const std::int64_t total_before = sqlite3_total_changes64(db_);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) on_row(stmt.get());
    if (rc != SQLITE_DONE) return fail(failure_text());
    // sqlite3_changes keeps the count of the last INSERT/UPDATE/DELETE through any other kind of
    // statement (CREATE, BEGIN, PRAGMA); the connection's running total moves only when this
    // statement changed rows itself (or through its triggers).
    if (sqlite3_total_changes64(db_) != total_before) rows_affected += sqlite3_changes64(db_);
  }
  return rows_affected;
}

Result<ExecuteOutcome> Connection::execute(std::string_view sql, const ordered_json& values) {
  auto rows = run(sql, values, [](sqlite3_stmt*) {});
  if (!rows.ok()) return std::move(rows).take_failure();
  return ExecuteOutcome{*rows, sqlite3_last_insert_rowid(db_)};
}

Result<std::string> Connection::select(std::string_view sql, const ordered_json& values) {
  std::string text = "[";
  auto ran = run(sql, values, [&text](sqlite3_stmt* stmt) {
    if (text.size() > 1) text += ',';
    append_row_text(stmt, text);
  });
  if (!ran.ok()) return std::move(ran).take_failure();
  text += ']';
  return text;
}

}  // namespace yx::platform::sql
