// Reading result rows back into JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <sqlite3.h>

namespace yx::platform::sql {

// The current row of `stmt` (after sqlite3_step answered SQLITE_ROW) as one JSON object keyed by
// column name, in column order. INTEGER → integer, REAL → float, TEXT → string, NULL → null,
// BLOB → array of byte values. Of two columns with the same name the later value wins, in the
// position of the first.
nlohmann::ordered_json read_row(sqlite3_stmt* stmt);

}  // namespace yx::platform::sql
