/*
 * Takes a page's request from the grant check to its answer. route_request refuses what the window
 * may not call, then dispatch_command runs the handler on the calling thread, a worker or a
 * blocking thread. On whichever thread it runs, run_and_answer sends the reply through the
 * request's responder, or sends nothing when the handler returned no reply.
 */
#include "platform/dispatch.h"

#include <utility>

namespace yx::platform {

namespace {

// No exception crosses the bridge: one that escapes a handler still answers the page.
std::optional<Reply> run_handler(const CommandHandler& handler, const CommandRequest& request) {
  try {
    CommandCall call(request);
    return handler(call);
  } catch (...) {
    return Reply(fail(std::string(kNoAnswer)));
  }
}

void run_and_answer(const CommandHandler& handler, const CommandRequest& request) {
  if (auto reply = run_handler(handler, request)) answer(*request.responder, *reply);
}

}  // namespace

bool dispatch_command(const CommandRegistry& commands, WorkerPool& pool, CommandRequest request) {
  const CommandEntry* entry = commands.find(request.name);
  if (!entry || !entry->handler) return false;
  switch (entry->runs) {
    case Runs::ui:
      run_and_answer(entry->handler, request);
      break;
    case Runs::pool:
      // The job owns a copy of the handler and the request itself, since the caller's request is
      // gone by the time it runs.
      pool.spawn([handler = entry->handler, request = std::move(request)] { run_and_answer(handler, request); });
      break;
    case Runs::blocking:
      // Straight to a blocking thread, which also answers: no worker waits for it.
      pool.spawn_blocking([handler = entry->handler, request = std::move(request)] { run_and_answer(handler, request); });
      break;
  }
  return true;
}

void route_request(const CommandRegistry& commands, const PermissionAuthority& grants, WorkerPool& pool,
                   CommandRequest request) {
  if (commands.find(request.name) && !grants.allows(request.name, request.window, true)) {
    request.responder->reject("Command " + request.name + " not allowed by ACL");
    return;
  }
  // Both are copied before the request is moved away, because a false result still has to be
  // answered.
  auto responder = request.responder;
  const std::string name = request.name;
  if (!dispatch_command(commands, pool, std::move(request))) responder->reject("Command " + name + " not found");
}

}  // namespace yx::platform
