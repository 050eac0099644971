#pragma once

#include <string>
#include <vector>

namespace yx::config {

// The scripts every page gets before its own: the core page API first (with the placeholders
// "__YX_WINDOW_LABEL__" for the window's label, "__YX_SERVICE_ORIGIN__" for a test-only service
// origin and "__YX_INVOKE_KEY__" for the process's invoke key), then one per plug-in service that
// has a page API.
std::vector<std::string> page_api_scripts();

}  // namespace yx::config
