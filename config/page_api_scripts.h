#pragma once

#include <string>
#include <vector>

namespace yx::config {

// The scripts every page gets before its own: the core page API first (with the placeholder
// "__YX_WINDOW_LABEL__" for the window's label), then one per plug-in service that has a page API.
std::vector<std::string> page_api_scripts();

}  // namespace yx::config
