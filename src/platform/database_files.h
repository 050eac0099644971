// The database files the program's SQL service holds open, for native code that must copy or read
// one.
//
// POSIX record locks belong to the process, and closing any descriptor of a file drops every lock
// the process holds on it. Code that opened and closed a database file the service holds open
// would silently take the service's locks away: another SQLite program could then checkpoint the
// database and delete its write-ahead log while the service still writes into it (those writes
// are lost). So nothing in the process opens a database file that the service may hold; code
// that copies or reads one runs here, on the service's own thread, through the service's connection.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.h"

namespace yx::platform {

class DatabaseFiles {
 public:
  virtual ~DatabaseFiles() = default;

  // Runs `task` on the service's thread, after every statement queued before this call and before
  // any queued after it: while it runs, no database is opened, closed or changed by the service.
  // Any thread; returns at once. `task` must not throw.
  virtual void run_in_order(std::function<void()> task) = 0;

  // Inside a task of run_in_order only: whether `file` is a database the service holds open (the
  // same file, under whatever name). Opens no file.
  virtual bool is_open(const std::filesystem::path& file) = 0;

  // Inside a task of run_in_order only: copies the open database `file`, as last committed, through
  // SQLite (its online backup, which also takes what is still in the write-ahead log) into
  // `target`, an empty file that the caller created and holds no lock on. The copy is one complete
  // database file. Answers its size in bytes, which the caller checks after flushing it. Errors:
  // "database {file} is not open", or SQLite's message.
  virtual Result<std::uint64_t> copy_open(const std::filesystem::path& file, const std::filesystem::path& target) = 0;

  // Inside a task of run_in_order only: loads the database `db_url` as a page's load does (the file
  // and folder created when missing; a page's later load of the address reuses the connection) and
  // answers the rows of `query`, as a page's select does (a JSON array of row objects). Errors: the
  // load's and the select's.
  virtual Result<nlohmann::ordered_json> load_and_select(const std::string& db_url, std::string_view query) = 0;
};

}  // namespace yx::platform
