// What the page's statements may do with a connection: work with the database it loaded, and reach
// no other file and load no code through it. An authorizer (sqlite3_set_authorizer) refuses, with
// a text that says why:
//   "ATTACH is not allowed: statements reach only the database they were sent to"
//   "DETACH is not allowed: statements reach only the database they were sent to"
//   "VACUUM INTO is not allowed: statements write no other database file"
//   "PRAGMA {name} is not allowed: it changes the files the database is kept in"   setting
//       journal_mode, or temp_store_directory and data_store_directory in any form
//   "load_extension is not allowed: statements load no code"
// A plain VACUUM still works (it attaches a temporary database of SQLite's own while it runs).
// Installed after the connection's own set-up (its write-ahead log), which it does not judge.
#pragma once

#include <optional>
#include <string>

#include <sqlite3.h>

namespace yx::platform::sql {

class Confinement {
 public:
  // Judges every statement prepared on `db` from now on. The object must outlive the connection's
  // use and stay where it is.
  void install(sqlite3* db);

  // Marks the preparing of a statement of the page's (true) and its end (false): an ATTACH written
  // in a statement is refused there; one that comes while a statement runs is VACUUM's own.
  void preparing(bool on) { preparing_ = on; }

  // The text of the refusal since the last call, if any, and forgets it.
  std::optional<std::string> take_refusal();

 private:
  static int authorize(void* self, int action, const char* first, const char* second, const char* database,
                       const char* trigger);
  int refuse(std::string text);

  bool preparing_ = false;
  std::optional<std::string> refusal_;
};

}  // namespace yx::platform::sql
