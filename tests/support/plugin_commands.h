// A plug-in service's page commands registered as the program registers them, and requests sent
// to them through the dispatcher as a page's are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/dispatch.h"
#include "platform/plugin.h"
#include "platform/worker_pool.h"
#include "support/fake_app.h"
#include "support/recording_responder.h"

namespace yx::test {

class PluginCommands {
 public:
  explicit PluginCommands(platform::Plugin& plugin) { plugin.register_commands(commands); }

  // Dispatches command `name` with the arguments' JSON text from `window`'s page load `page`;
  // answers the responder that receives the answer. Fails the test when no command has that name.
  std::shared_ptr<RecordingResponder> send(std::string name, std::string args, std::string window = "main",
                                           std::uint64_t page = 1) {
    platform::CommandRequest request;
    request.name = std::move(name);
    request.window = std::move(window);
    request.page = page;
    request.app = &app;
    request.payload.json = std::move(args);
    auto responder = std::make_shared<RecordingResponder>();
    request.responder = responder;
    const std::string sent = request.name;
    if (!platform::dispatch_command(commands, pool(), std::move(request))) ADD_FAILURE() << sent << " is not a command";
    return responder;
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
