/*
 * Turns the row a statement currently stands on into JSON, either as an object or as text appended
 * to a growing buffer. read_row asks column_value for each column, and append_row_text serialises
 * that object straight away.
 */
#include "platform/plugins/sql/columns.h"

#include <cstdint>
#include <string>

namespace yx::platform::sql {

namespace {

using nlohmann::ordered_json;

ordered_json column_value(sqlite3_stmt* stmt, int column) {
  // This is the type of the value in this row, not the column's declared type. It is asked first
  // because SQLite leaves it undefined after a conversion.
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT: {
      // The text is fetched before its size, so the byte count belongs to the UTF-8 form; passing
      // that count keeps embedded NULs.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
      // A zero-length blob comes back as a null pointer; size is then 0, the loop never reads it,
      // and the result is [].
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
      const int size = sqlite3_column_bytes(stmt, column);
      ordered_json array = ordered_json::array();
      for (int i = 0; i < size; ++i) array.push_back(static_cast<unsigned>(bytes[i]));
      return array;
    }
    default:
      return nullptr;
  }
}

}  // namespace

ordered_json read_row(sqlite3_stmt* stmt) {
  ordered_json row = ordered_json::object();
  const int count = sqlite3_column_count(stmt);
  for (int column = 0; column < count; ++column) {
    const char* name = sqlite3_column_name(stmt, column);
    row[name ? name : ""] = column_value(stmt, column);
  }
  return row;
}

void append_row_text(sqlite3_stmt* stmt, std::string& out) {
  out += read_row(stmt).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace yx::platform::sql
