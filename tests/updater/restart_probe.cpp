// A small program of the platform for the restart test: the single-instance service and nothing
// else (no windows). It appends "first {name} {pid}" to $PROBE_LOG when it starts as the first
// instance; when a second launch reaches it, it restarts itself the way the program's process
// service does, into the executable resolved at its start. Built twice, named "old" and "new".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "config/app_config.h"
#include "os/program_file.h"
#include "platform/application.h"
#include "platform/plugins/services.h"
#include "platform/plugins/single_instance.h"

namespace {

using namespace yx;

void log_line(const std::string& line) {
  std::ofstream(std::getenv("PROBE_LOG"), std::ios::app) << line << "\n";
}

}  // namespace

int main() {
  auto executable = os::current_executable();
  if (!executable) return 2;
  auto context = config::generate_context(platform::embedded_asset_table());
  if (!context) return 3;
  context->config.package.identifier = context->package.identifier = std::getenv("PROBE_ID");
  for (auto& window : context->config.windows) window.create = false;
  // Of the plug-in services only single instance runs here: the others' grants go.
  std::erase_if(context->config.command_grants, [](const auto& grant) {
    for (const char* service : {"sql", "notification", "global-shortcut", "updater", "process", "dialog", "fs"})
      if (grant.first.starts_with(std::string("plugin:") + service + "|")) return true;
    return false;
  });

  platform::SingleInstancePlugin* instance = nullptr;
  auto plugin = platform::single_instance_plugin([&](platform::Application&, std::vector<std::string>, std::string) {
    auto failed = platform::restart_program(*executable, [&] { instance->release_instance(); });
    log_line("restart failed: " + failed.text);
  });
  instance = plugin.get();
  platform::Builder builder;
  builder.plugin(std::move(plugin)).setup([](platform::Application&) -> Status {
    log_line(std::string("first ") + PROBE_NAME + " " + std::to_string(::getpid()));
    return {};
  });
  auto app = std::move(builder).build(std::move(*context));
  if (!app) {
    std::fprintf(stderr, "%s\n", app.error().c_str());
    return 4;
  }
  (*app).release()->run();
}
