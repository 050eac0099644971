// What the platform's own page commands (core_commands.cpp, window_commands.cpp) share.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/application_impl.h"
#include "platform/service_args.h"

namespace yx::platform {

// One command of a core service: "plugin:{service}|{command}", answered with a JSON value.
struct CoreCommand {
  std::string_view service;
  std::string_view command;
  Result<nlohmann::json> (*run)(Application::Impl& impl, CommandCall& call);
};

// Registers each command of `table` to run on the UI thread, granted by the configuration, refusing
// a payload that is not a JSON object before it runs.
void add_core_commands(CommandRegistry& commands, Application::Impl& impl, std::span<const CoreCommand> table);

}  // namespace yx::platform
