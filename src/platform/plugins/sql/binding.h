// Binding a page's positional values to a prepared statement.
#pragma once

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "common/result.h"

namespace yx::platform::sql {

// Binds `values` (a JSON array) to every parameter of `stmt`. A parameter `$N` takes values[N-1]
// by its number, wherever and however often it appears ("a=$2 OR b=$2 OR c=$1"); a bare `?` or
// `?N` takes the value at its SQLite index. Values a statement does not use are ignored.
// Mapping: null → NULL, true/false → INTEGER 1/0, whole number → INTEGER (a number beyond the
// 64-bit range → REAL), other number → REAL, string → TEXT, array or object → TEXT of its JSON.
// String values are bound without copying: `values` must outlive the statement's execution.
// Fails, binding nothing further, with
//   "wrong number of parameters: <name> used but <count> value(s) given"  when the value is missing
//                                       (<name> as written: "$3", "?2"; a bare "?" as "?<index>");
//   "unsupported parameter: <name> (use $1, $2, ...)"                   for ":name", "@name",
//                                                                       "$name" or "$0";
//   SQLite's own message when binding itself fails (e.g. "string or blob too big").
Status bind_parameters(sqlite3_stmt* stmt, const nlohmann::ordered_json& values);

}  // namespace yx::platform::sql
