// One open SQLite database: the connection a loaded database address keeps for its lifetime.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "common/result.h"
#include "platform/plugins/sql/confinement.h"

namespace yx::platform::sql {

struct ExecuteOutcome {
  std::int64_t rows_affected = 0;
  std::int64_t last_insert_id = 0;
};

// Not thread-safe: the owner uses a connection from one thread at a time.
class Connection {
 public:
  // Opens `file`, creating it private to the user when missing, in write-ahead-log mode (where the
  // file system allows it; otherwise SQLite keeps its rollback journal) with foreign keys on and a
  // 5 s busy timeout. The statements run through the connection are confined (confinement.h). The
  // folder must exist. Fails with SQLite's own message (e.g. "unable to open database file", "file
  // is not a database").
  static Result<std::unique_ptr<Connection>> open(const std::filesystem::path& file);

  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs every statement of `sql` in order, each with the same `values` (see bind_parameters).
  // rows_affected is the sum of the rows each INSERT, UPDATE or DELETE changed itself (other
  // statements count 0); last_insert_id is the connection's last inserted rowid afterwards.
  // Fails at the first statement that fails, with SQLite's own message ("no such table: foo"), a
  // binding error or a refusal of the confinement; statements before it stay done.
  Result<ExecuteOutcome> execute(std::string_view sql, const nlohmann::ordered_json& values);

  // Runs every statement of `sql` like execute and answers the rows they produce as the text of a
  // JSON array of row objects (see read_row). The text is written row by row as the statement
  // steps: a large result never exists as JSON values, only as the text the page receives.
  // Fails like execute.
  Result<std::string> select(std::string_view sql, const nlohmann::ordered_json& values);

  // Copies the database as last committed, what its write-ahead log holds included, into the
  // existing empty file `target` with SQLite's online backup, read through a second, read-only
  // SQLite connection to the same file (never opened by anything but SQLite, which keeps the locks
  // of its connections together). `target` is opened by name, never through a symbolic link, and
  // closed again before this returns. The copy is one complete database file, not flushed.
  // Answers its size in bytes (pages times page size). Fails with SQLite's message.
  Result<std::uint64_t> copy_into(const std::filesystem::path& target);

  // The file this connection was opened on.
  const std::filesystem::path& file() const { return file_; }

 private:
  Connection(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}

  // The shared statement loop. `on_row` sees each result row; answers the summed rows affected.
  Result<std::int64_t> run(std::string_view sql, const nlohmann::ordered_json& values,
                           const std::function<void(sqlite3_stmt*)>& on_row);

  // SQLite's message of the failed call, or the confinement's refusal that caused it.
  std::string failure_text();

  sqlite3* db_;
  std::filesystem::path file_;
  Confinement confinement_;
};

}  // namespace yx::platform::sql
