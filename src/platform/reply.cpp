/*
 * Builds the JSON text of command replies; strings go through dump, so they share its escaping and
 * its handling of bad UTF-8.
 */
#include "platform/reply.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace yx::platform {

using ordered = nlohmann::ordered_json;

// An indent of -1 gives one line, and false leaves non-ASCII characters unescaped. The library's
// default error handler would throw on invalid UTF-8.
std::string dump(const ordered& value) { return value.dump(-1, ' ', false, ordered::error_handler_t::replace); }

std::string null_json() { return "null"; }

std::string bool_json(bool value) { return value ? "true" : "false"; }

std::string string_json(std::string_view text) { return dump(ordered(std::string(text))); }

std::string optional_string_json(const std::optional<std::string>& text) {
  return text ? string_json(*text) : null_json();
}

std::string f32_json(float value) {
  if (!std::isfinite(value)) return null_json();
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);  // shortest round-trip form
  std::string text(buf, end);
  // 1 is printed as "1" and becomes "1.0", while "1e+10" already has an exponent and stays.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

Result<std::string> null_reply(const Status& status) {
  if (!status) return fail(status.error());
  return null_json();
}

}  // namespace yx::platform
