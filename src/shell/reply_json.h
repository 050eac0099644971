// JSON texts of command replies (what resolves a page's promise).
//
// Strings are written as JSON strings; a text that is not valid UTF-8 has its bad bytes replaced by
// U+FFFD rather than failing the reply.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_types.h"

namespace yx::shell {

std::string null_json();
std::string bool_json(bool value);
std::string string_json(std::string_view text);
// A string, or null for no value.
std::string optional_string_json(const std::optional<std::string>& text);

// A 32-bit float as the shortest decimal that reads back as the same float, always with a fraction
// or exponent part (0 -> "0.0", 1 -> "1.0", 0.1f -> "0.1"); null when the value is not finite.
std::string level_json(float level);

// [x,y,w,h]
std::string rect_json(const PanelRect& rect);

// {"text":...,"duration_ms":...}
std::string dictation_result_json(const DictationResult& result);

// [{"id":...,"label":...,"bytes":...,"installed":...}, ...]
std::string model_list_json(const std::vector<ModelEntry>& models);

}  // namespace yx::shell
