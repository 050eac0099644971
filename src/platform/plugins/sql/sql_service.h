// The SQL plug-in service: the page's databases, SQLite files in the per-user folder.
//
// A page loads a database by address ("sqlite:vorlane.db"), then runs statements against it by the
// same address. Every call is asynchronous: it is queued at once and runs later on the service's
// own thread, strictly in the order the calls arrived (across all databases of the service), never
// on the caller's thread; so a page can issue "BEGIN IMMEDIATE", its statements and "COMMIT" as
// separate calls on the one connection. `done` is invoked exactly once, on the service thread, with
// the answer as JSON text or the error text; the platform marshals it to the page.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "platform/database_files.h"
#include "platform/plugins/sql/connection.h"
#include "platform/plugins/sql/serial_queue.h"

namespace yx::platform::sql {

// Also the program's DatabaseFiles: its tasks run on the service thread, in order with the
// statements.
class SqlService final : public DatabaseFiles {
 public:
  // The answer of one call: JSON text, or the error text the page receives.
  using Reply = std::function<void(Result<std::string>)>;

  // `user_folder` is the per-user application folder; it is created by the first load when missing.
  explicit SqlService(std::filesystem::path user_folder);
  // Finishes every call already queued (their replies run), then closes every database. Must not
  // run on the service thread (from inside a reply).
  ~SqlService() override;
  SqlService(const SqlService&) = delete;
  SqlService& operator=(const SqlService&) = delete;

  // Opens the database `db_url` ("sqlite:<file name>", see resolve_database_url) in the per-user
  // folder, creating folder and file when missing; loading an address that is already loaded reuses
  // its connection. Answers the address as a JSON string ("\"sqlite:vorlane.db\"").
  // Fails with the address errors of resolve_database_url, the OS text when the folder cannot be
  // created ("Permission denied (os error 13)") or SQLite's message when the file cannot be opened.
  void load(std::string db_url, Reply done);

  // Runs every statement of `query` with `values` (a JSON array; null counts as empty; see
  // bind_parameters). Answers {"rowsAffected":n,"lastInsertId":id}, rowsAffected summed over the
  // statements. Fails with "database <db> not loaded", "values must be an array", a binding error
  // or SQLite's own message; statements before a failing one stay done.
  void execute(std::string db, std::string query, nlohmann::ordered_json values, Reply done);

  // Like execute, answering the rows as a JSON array of objects keyed by column name in column
  // order (see read_row).
  void select(std::string db, std::string query, nlohmann::ordered_json values, Reply done);

  // Closes the database `db`, or every loaded database when no `db` is given. Answers true. Fails with
  // "database <db> not loaded" (closing nothing) when a named database is not loaded.
  void close(std::optional<std::string> db, Reply done);

  // The service thread: the thread every statement runs on and every reply is invoked on.
  std::thread::id thread_id() const { return queue_.thread_id(); }

  // DatabaseFiles (platform/database_files.h).
  void run_in_order(std::function<void()> task) override;
  bool is_open(const std::filesystem::path& file) override;
  Result<std::uint64_t> copy_open(const std::filesystem::path& file, const std::filesystem::path& target) override;
  Result<nlohmann::ordered_json> load_and_select(const std::string& db_url, std::string_view query) override;

 private:
  // Queues `work` and hands its answer to `done`, both on the service thread.
  void submit(std::function<Result<std::string>()> work, Reply done);
  Result<Connection*> loaded(const std::string& db);
  // The connection of `db_url`, opened now unless it is open already. Service thread only.
  Result<Connection*> load_now(const std::string& db_url);
  // The open connection on `file` (the same file under any name), or nullptr.
  Connection* connection_on(const std::filesystem::path& file);

  std::filesystem::path folder_;
  std::map<std::string, std::unique_ptr<Connection>> open_;  // service thread only
  SerialQueue queue_;  // last: destroyed first, so queued calls still find the connections
};

}  // namespace yx::platform::sql
