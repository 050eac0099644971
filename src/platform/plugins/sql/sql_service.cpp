/*
 * Queues page requests for SQLite databases on one thread and answers each through its reply. The
 * page's calls wrap their work in a closure that submit posts; the closure looks in the map keyed
 * by address text when it runs, so a statement queued right after a load finds the database that
 * load opened. The native-code calls (is_open, copy_open, load_and_select) queue nothing
 * themselves and touch the same unlocked map, so they belong inside a task handed to run_in_order.
 */
#include "platform/plugins/sql/sql_service.h"

#include <system_error>
#include <utility>

#include "os/file_ops.h"
#include "platform/plugins/sql/database_url.h"

namespace yx::platform::sql {

namespace {

using nlohmann::ordered_json;

std::string to_text(const ordered_json& answer) {
  // Text columns may hold bytes that are not UTF-8; they reach the page with U+FFFD in their place.
  return answer.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

Status check_values(const ordered_json& values) {
  if (values.is_null() || values.is_array()) return {};
  return fail("values must be an array");
}

}  // namespace

SqlService::SqlService(std::filesystem::path user_folder) : folder_(std::move(user_folder)) {}

SqlService::~SqlService() = default;

void SqlService::submit(std::function<Result<std::string>()> work, Reply done) {
  queue_.post([work = std::move(work), done = std::move(done)] {
    Result<std::string> answer = fail("internal error");
    // An exception derived from std::exception becomes an error text here, so the page still gets
    // its answer.
    try {
      answer = work();
    } catch (const std::exception& e) {
      answer = fail(std::string("internal error: ") + e.what());
    }
    try {
      done(std::move(answer));
    } catch (...) {
      // The caller's reply path failing must not stop later statements.
    }
  });
}

Result<Connection*> SqlService::loaded(const std::string& db) {
  auto it = open_.find(db);
  if (it == open_.end()) return fail("database " + db + " not loaded");
  return it->second.get();
}

// The address is checked before the folder is created, so a bad one leaves nothing on disk. The
// map gains an entry only once the open has succeeded, so a failed load can simply be tried again.
// The map owns the returned connection: the pointer is good until close removes that entry or the
// service goes.
Result<Connection*> SqlService::load_now(const std::string& db_url) {
  if (auto it = open_.find(db_url); it != open_.end()) return it->second.get();
  auto file = resolve_database_url(folder_, db_url);
  if (!file.ok()) return std::move(file).take_failure();
  if (Status made = os::create_directories(folder_); !made) return std::move(made).take_failure();
  auto connection = Connection::open(*file);
  if (!connection.ok()) return std::move(connection).take_failure();
  return open_.emplace(db_url, std::move(connection).value()).first->second.get();
}

void SqlService::load(std::string db_url, Reply done) {
  submit(
      [this, db_url = std::move(db_url)]() -> Result<std::string> {
        auto connection = load_now(db_url);
        if (!connection.ok()) return std::move(connection).take_failure();
        return to_text(db_url);
      },
      std::move(done));
}

void SqlService::execute(std::string db, std::string query, ordered_json values, Reply done) {
  submit(
      [this, db = std::move(db), query = std::move(query),
       values = std::move(values)]() -> Result<std::string> {
        auto connection = loaded(db);
        if (!connection.ok()) return std::move(connection).take_failure();
        // Checked after the lookup: with both the database and the values wrong, the page reads
        // "not loaded".
        if (Status valid = check_values(values); !valid.ok()) return std::move(valid).take_failure();
        auto outcome = (*connection)->execute(query, values);
        if (!outcome.ok()) return std::move(outcome).take_failure();
        ordered_json answer = {{"rowsAffected", outcome->rows_affected},
                               {"lastInsertId", outcome->last_insert_id}};
        return to_text(answer);
      },
      std::move(done));
}

void SqlService::select(std::string db, std::string query, ordered_json values, Reply done) {
  submit(
      [this, db = std::move(db), query = std::move(query),
       values = std::move(values)]() -> Result<std::string> {
        auto connection = loaded(db);
        if (!connection.ok()) return std::move(connection).take_failure();
        if (Status valid = check_values(values); !valid.ok()) return std::move(valid).take_failure();
        // The rows are JSON text already, so they pass on without to_text.
        return (*connection)->select(query, values);
      },
      std::move(done));
}

void SqlService::run_in_order(std::function<void()> task) { queue_.post(std::move(task)); }

// Goes by file and not by address, so another path to the same file, such as a hard link, matches
// too. A path that cannot be examined compares as unequal instead of throwing, and the search goes
// on.
Connection* SqlService::connection_on(const std::filesystem::path& file) {
  for (auto& [url, connection] : open_) {
    std::error_code ec;
    // Compares the files themselves (device and inode, by stat): nothing is opened.
    if (std::filesystem::equivalent(file, connection->file(), ec)) return connection.get();
  }
  return nullptr;
}

bool SqlService::is_open(const std::filesystem::path& file) { return connection_on(file) != nullptr; }

Result<std::uint64_t> SqlService::copy_open(const std::filesystem::path& file, const std::filesystem::path& target) {
  Connection* connection = connection_on(file);
  if (!connection) return fail("database " + file.string() + " is not open");
  return connection->copy_into(target);
}

// A connection opened here stays in the map afterwards, so later page statements on that address
// find it loaded.
Result<ordered_json> SqlService::load_and_select(const std::string& db_url, std::string_view query) {
  auto connection = load_now(db_url);
  if (!connection.ok()) return std::move(connection).take_failure();
  auto rows = (*connection)->select(query, ordered_json::array());
  if (!rows.ok()) return std::move(rows).take_failure();
  // The connection answers the rows as JSON text, written row by row; the few rows asked for here
  // are read back into values for the native code that asked.
  return ordered_json::parse(*rows);
}

void SqlService::close(std::optional<std::string> db, Reply done) {
  submit(
      [this, db = std::move(db)]() -> Result<std::string> {
        if (!db) {
          // Destroys each connection through its unique_ptr; with none loaded this still answers
          // true.
          open_.clear();
        } else {
          auto it = open_.find(*db);
          if (it == open_.end()) return fail("database " + *db + " not loaded");
          open_.erase(it);
        }
        return to_text(true);
      },
      std::move(done));
}

}  // namespace yx::platform::sql
