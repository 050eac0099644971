/*
 * Gives each parameter of a prepared statement the JSON value its name asks for, in the closest
 * SQLite type. bind_parameters walks SQLite's own indexes, value_number turns each into a value
 * number, and bind_value picks the bind call. The detour through names is needed because SQLite
 * numbers `$N` parameters by first appearance: in "a=$2 OR b=$1", `$2` has index 1 but must take
 * values[1].
 */
#include "platform/plugins/sql/binding.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace yx::platform::sql {

namespace {

using nlohmann::ordered_json;

// The value number a parameter refers to (1-based), or nothing for a form we do not accept.
std::optional<std::size_t> value_number(sqlite3_stmt* stmt, int index) {
  const char* raw = sqlite3_bind_parameter_name(stmt, index);
  if (raw == nullptr) return static_cast<std::size_t>(index);  // a bare "?"
  std::string_view name(raw);
  if (name.starts_with('?')) return static_cast<std::size_t>(index);  // "?N": SQLite's index is N
  if (!name.starts_with('$')) return std::nullopt;
  std::string_view digits = name.substr(1);
  std::size_t n = 0;
  // The digits must be used up completely: "$2x" stops at the "x", "$name" has no digits, and a
  // number too large for size_t sets an error. All of these are refused, as is "$0", since
  // numbering starts at 1.
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size() || n == 0) return std::nullopt;
  return n;
}

// The explicit length keeps text after an embedded NUL. `keep` tells SQLite whether the buffer
// stays valid (SQLITE_STATIC) or has to be copied (SQLITE_TRANSIENT).
int bind_text(sqlite3_stmt* stmt, int index, const std::string& text, sqlite3_destructor_type keep) {
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), keep, SQLITE_UTF8);
}

int bind_value(sqlite3_stmt* stmt, int index, const ordered_json& value) {
  switch (value.type()) {
    case ordered_json::value_t::null:
    case ordered_json::value_t::discarded:
      return sqlite3_bind_null(stmt, index);
    case ordered_json::value_t::boolean:
      return sqlite3_bind_int64(stmt, index, value.get<bool>() ? 1 : 0);
    case ordered_json::value_t::number_integer:
      return sqlite3_bind_int64(stmt, index, value.get<std::int64_t>());
    case ordered_json::value_t::number_unsigned: {
      auto n = value.get<std::uint64_t>();
      // 9223372036854775807 still fits an INTEGER; 9223372036854775808 would turn negative in the
      // cast, so it goes in as a double, which may round.
      if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return sqlite3_bind_int64(stmt, index, static_cast<std::int64_t>(n));
      return sqlite3_bind_double(stmt, index, static_cast<double>(n));
    }
    case ordered_json::value_t::number_float:
      return sqlite3_bind_double(stmt, index, value.get<double>());
    case ordered_json::value_t::string:
      // get_ref yields the string inside `values` itself; a copy made here would be gone before
      // the statement runs.
      return bind_text(stmt, index, value.get_ref<const std::string&>(), SQLITE_STATIC);
    case ordered_json::value_t::array:
    case ordered_json::value_t::object:
    case ordered_json::value_t::binary:
      // The dumped text is a temporary that dies with this statement, so SQLite must copy it. The
      // replace handler keeps broken UTF-8 from throwing.
      return bind_text(stmt, index,
                       value.dump(-1, ' ', false, ordered_json::error_handler_t::replace),
                       SQLITE_TRANSIENT);
  }
  return sqlite3_bind_null(stmt, index);
}

}  // namespace

Status bind_parameters(sqlite3_stmt* stmt, const ordered_json& values) {
  const int count = sqlite3_bind_parameter_count(stmt);
  for (int index = 1; index <= count; ++index) {
    std::optional<std::size_t> n = value_number(stmt, index);
    if (!n) {
      return fail(std::string("unsupported parameter: ") + sqlite3_bind_parameter_name(stmt, index) +
                  " (use $1, $2, ...)");
    }
    // Must come before the access below: `$3` with two values gives 3 > 2 and fails here rather
    // than reading past the array.
    if (*n > values.size()) {
      const char* name = sqlite3_bind_parameter_name(stmt, index);
      return fail("wrong number of parameters: " + (name ? std::string(name) : "?" + std::to_string(index)) +
                  " used but " +
                  std::to_string(values.size()) + " value(s) given");
    }
    if (bind_value(stmt, index, values[*n - 1]) != SQLITE_OK)
      return fail(sqlite3_errmsg(sqlite3_db_handle(stmt)));
  }
  return {};
}

}  // namespace yx::platform::sql
