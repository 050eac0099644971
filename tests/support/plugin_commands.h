// A plug-in service's page commands registered as the program registers them, and requests sent
// to them through the dispatcher as a page's are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/plugin.h"
#include "platform/worker_pool.h"
#include "support/fake_app.h"
#include "support/recording_responder.h"

namespace yx::test {

class PluginCommands {
 public:
  explicit PluginCommands(platform::Plugin& plugin) { plugin.register_commands(commands); }

  // Dispatches command `name` with the arguments' JSON text from `window`'s page load `page`;
  // answers the responder that receives the answer (a rejection for a name no command has).
  std::shared_ptr<RecordingResponder> send(std::string name, std::string args, std::string window = "main",
                                           std::uint64_t page = 1) {
    return dispatch_json(commands, pool(), app, std::move(name), std::move(window), std::move(args), page);
  }

  // The pool every test's requests run on; its threads outlive the tests.
  static platform::WorkerPool& pool() {
    static auto* pool = new platform::WorkerPool;
    return *pool;
  }

  platform::CommandRegistry commands;
  FakeApp app;
};

}  // namespace yx::test
