// Running a request on the thread its command asks for, and the whole path of a request after the
// bridge: grants, then the command.
#pragma once

#include "platform/command.h"
#include "platform/command_registry.h"
#include "platform/config.h"
#include "platform/worker_pool.h"

namespace yx::platform {

// Runs one permitted request. Returns false, answering nothing, when no command has exactly that
// name (case and length) or the name is only reserved. Otherwise answers the request exactly once
// through its responder and returns true:
//   Runs::ui        the handler runs and the answer goes out before this returns;
//   Runs::pool      the request is handed at once to a worker, which runs the handler and answers;
//   Runs::blocking  the request is handed at once to a blocking thread, which runs the handler and
//                   answers; no worker is held meanwhile.
// A handler that answers kAnsweredLater leaves the answer to whoever it gave the responder; one
// that throws answers kNoAnswer. `request.app` must not be null; `commands` and `pool` must outlive
// every request handed to them (they live as long as the process).
bool dispatch_command(const CommandRegistry& commands, WorkerPool& pool, CommandRequest request);

// Answers one request from a page. A registered (or reserved) name is first checked against the
// caller's grants ("Command {name} not allowed by ACL"); then it runs as dispatch_command says. A
// name that no command has, or one that is only reserved, answers "Command {name} not found".
void route_request(const CommandRegistry& commands, const PermissionAuthority& grants, WorkerPool& pool,
                   CommandRequest request);

}  // namespace yx::platform
