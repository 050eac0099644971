// The program's compiled-in configuration and the builder that turns it into the application context.
#pragma once

#include "common/result.h"
#include "platform/config.h"

namespace yx::config {

// Builds the application context from the compiled-in values and the embedded asset table (kept by
// reference; the table is static). Called once, on the configuration thread. Fails with "the
// package version is not a semantic version" when the compiled-in version does not parse; start-up
// turns a failure into exit code 101.
Result<platform::AppContext> generate_context(const platform::AssetTable& assets);

}  // namespace yx::config
