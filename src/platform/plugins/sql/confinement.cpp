#include "platform/plugins/sql/confinement.h"

#include <string_view>

namespace yx::platform::sql {

namespace {

constexpr std::string_view kOtherDatabases = " is not allowed: statements reach only the database they were sent to";

bool named(const char* name, const char* expected) { return name && sqlite3_stricmp(name, expected) == 0; }

// Pragmas that move the database's files elsewhere or change which files it keeps.
bool changes_files(const char* pragma, const char* value) {
  if (named(pragma, "temp_store_directory") || named(pragma, "data_store_directory")) return true;
  return named(pragma, "journal_mode") && value != nullptr;
}

}  // namespace

void Confinement::install(sqlite3* db) { sqlite3_set_authorizer(db, &Confinement::authorize, this); }

std::optional<std::string> Confinement::take_refusal() {
  std::optional<std::string> refusal = std::move(refusal_);
  refusal_.reset();
  return refusal;
}

int Confinement::refuse(std::string text) {
  if (!refusal_) refusal_ = std::move(text);
  return SQLITE_DENY;
}

int Confinement::authorize(void* data, int action, const char* first, const char* second, const char*, const char*) {
  auto* self = static_cast<Confinement*>(data);
  switch (action) {
    case SQLITE_ATTACH:
      if (self->preparing_) return self->refuse("ATTACH" + std::string(kOtherDatabases));
      // While a statement runs only VACUUM attaches: its own temporary database has no name, a
      // VACUUM INTO names the file it would write.
      if (first && *first) return self->refuse("VACUUM INTO is not allowed: statements write no other database file");
      return SQLITE_OK;
    case SQLITE_DETACH:
      return self->refuse("DETACH" + std::string(kOtherDatabases));
    case SQLITE_PRAGMA:
      if (changes_files(first, second))
        return self->refuse("PRAGMA " + std::string(first) + " is not allowed: it changes the files the database is kept in");
      return SQLITE_OK;
    case SQLITE_FUNCTION:
      if (named(second, "load_extension")) return self->refuse("load_extension is not allowed: statements load no code");
      return SQLITE_OK;
    default:
      return SQLITE_OK;
  }
}

}  // namespace yx::platform::sql
