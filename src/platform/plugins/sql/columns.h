// Reading result rows back into JSON.
#pragma once

#include <string>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

namespace yx::platform::sql {

// The current row of `stmt` (after sqlite3_step answered SQLITE_ROW) as one JSON object keyed by
// column name, in column order. INTEGER → integer, REAL → float, TEXT → string, NULL → null,
// BLOB → array of byte values. Of two columns with the same name the later value wins, in the
// position of the first.
nlohmann::ordered_json read_row(sqlite3_stmt* stmt);

// Appends the current row of `stmt` to `out` as the JSON text of read_row (text that is not UTF-8
// has U+FFFD in place of its broken bytes). Only this one row is ever held as a JSON value.
void append_row_text(sqlite3_stmt* stmt, std::string& out);

}  // namespace yx::platform::sql
