// The application as the program runs it: the platform's plug-in services in their start-up order,
// the shell's setup step and the program's commands over its subsystems.
#pragma once

#include "platform/application.h"
#include "shell/program.h"

namespace yx::app {

// The builder of the program's application. `program` must outlive it (the program keeps it until
// the process ends).
platform::Builder assemble(shell::Program& program);

}  // namespace yx::app
