// The JSON texts of command replies (what resolves a page's promise), and the Reply of a body's
// result.
//
// Strings are written as JSON strings; a text that is not valid UTF-8 has its bad bytes replaced by
// U+FFFD rather than failing the reply. Records whose key order matters build an ordered JSON value
// and `dump` it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "common/result.h"

namespace yx::platform {

std::string null_json();
std::string bool_json(bool value);
std::string string_json(std::string_view text);
// A string, or null for no value.
std::string optional_string_json(const std::optional<std::string>& text);

// A 32-bit float as the shortest decimal that reads back as the same float, always with a fraction
// or exponent part (0 -> "0.0", 1 -> "1.0", 0.1f -> "0.1"); null when the value is not finite.
std::string f32_json(float value);

// The compact text of a JSON value, invalid UTF-8 replaced.
std::string dump(const nlohmann::ordered_json& value);

// A body's Status as a reply: null, or its failure unchanged.
Result<std::string> null_reply(const Status& status);

// A body's value as a reply through `encode`, or its failure unchanged.
template <class T, class Encode>
Result<std::string> encode_reply(const Result<T>& result, Encode encode) {
  if (!result) return fail(result.error());
  return encode(*result);
}

}  // namespace yx::platform
