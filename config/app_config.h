// The program's compiled-in configuration and the builder that turns it into the application context.
#pragma once

#include "platform/config.h"

namespace yx::config {

// Builds the application context from the compiled-in values and the embedded asset table (kept by
// reference; the table is static). Called once, on the configuration thread. Aborts the thread (an
// exception) when a compiled-in value does not parse; start-up turns that into exit code 101.
platform::AppContext generate_context(const platform::AssetTable& assets);

// The program's 30 commands, in the order of their permission table.
const std::vector<std::string>& program_commands();

}  // namespace yx::config
