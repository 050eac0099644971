/*
 * Turns command results into JSON text. Strings and compound values are built as ordered JSON
 * values and go through one shared dump, while null, booleans and floats are written by hand.
 */
#include "shell/reply_json.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace yx::shell {

namespace {

using ordered = nlohmann::ordered_json;

std::string dump(const ordered& value) {
  return value.dump(-1, ' ', false, ordered::error_handler_t::replace);
}

}  // namespace

std::string null_json() { return "null"; }

std::string bool_json(bool value) { return value ? "true" : "false"; }

std::string string_json(std::string_view text) { return dump(ordered(std::string(text))); }

std::string optional_string_json(const std::optional<std::string>& text) {
  return text ? string_json(*text) : null_json();
}

std::string level_json(float level) {
  // to_chars would write "inf" or "nan" here, which JSON does not allow.
  if (!std::isfinite(level)) return null_json();
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, level);  // shortest round-trip form
  std::string text(buf, end);
  // 1 comes out as "1" and becomes "1.0"; 1e+10 already has an exponent and stays as it is.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string rect_json(const PanelRect& rect) {
  return dump(ordered::array({rect.x, rect.y, rect.w, rect.h}));
}

namespace {

// Keys keep insertion order, so the order of these assignments is the order in the reply.
ordered dictation_result_value(const DictationResult& result) {
  ordered o = ordered::object();
  o["text"] = result.text;
  o["duration_ms"] = result.duration_ms;
  return o;
}

ordered model_value(const ModelEntry& m) {
  ordered o = ordered::object();
  o["id"] = m.id;
  o["label"] = m.label;
  o["bytes"] = m.bytes;
  o["installed"] = m.installed;
  return o;
}

}  // namespace

std::string dictation_result_json(const DictationResult& result) { return dump(dictation_result_value(result)); }

std::string model_list_json(const std::vector<ModelEntry>& models) {
  // Starting from an explicit array makes an empty list "[]"; a default value would dump as
  // "null".
  ordered list = ordered::array();
  for (const auto& m : models) list.push_back(model_value(m));
  return dump(list);
}

}  // namespace yx::shell
