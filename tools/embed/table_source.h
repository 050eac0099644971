// Writes the bundle as a C++ source that defines yx::platform::embedded_asset_table()
// (src/platform/asset_table.h).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"
#include "embed/asset_bundle.h"

namespace yx::embed {

// Appends `bytes` as adjacent C++ string-literal pieces (printable ASCII as is, everything else
// as three-digit octal escapes), about 100 characters to a line. Such literals compile far faster
// than brace lists of numbers.
void append_literal(std::string& out, std::string_view bytes);

// The complete generated source.
std::string table_source(const Bundle& bundle);

// Writes `text` to `path` through a temporary sibling, so a failed run leaves no half file.
// Error: "<path>: <os error text>".
Status write_file_replacing(const std::filesystem::path& path, std::string_view text);

}  // namespace yx::embed
