// The program's command handler: the table of the 30 commands the pages may call.
#pragma once

#include "platform/command.h"
#include "shell/command_bodies.h"

namespace yx::shell {

// Handles one request from a page. Runs on the UI thread, after the platform's permission check.
//
// Returns false, answering nothing, when `request.name` is not exactly (case and length) one of the
// commands; the platform then answers "Command {name} not found". Otherwise answers the request
// exactly once through its responder and returns true:
//   - UI commands read their arguments, run their body and answer before this returns;
//   - pool commands are handed at once, request and all, to WorkerPool::shared(); the task reads the
//     arguments, runs the body (the dictation session bodies through run_blocking) and answers from
//     that thread. The task copies the one body it needs, so `bodies` need not outlive the call.
// Arguments are read in the command's order; the first that cannot be read answers its refusal text
// ("invalid args `{key}` for command `{name}`: {reason}") and the body does not run. A body's
// failure text is answered unchanged. `request.app` must not be null.
bool dispatch_command(platform::CommandRequest request, const CommandBodies& bodies);

}  // namespace yx::shell
