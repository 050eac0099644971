// The command bodies of the running program.
#pragma once

#include "shell/command_bodies.h"

namespace yx::shell {

// Every body the program answers with. The shell's own commands are real; the bodies of the
// backup, panel, dictation and wallpaper subsystems answer "{command} is not available in this
// build" until those subsystems are linked in here.
CommandBodies production_bodies();

}  // namespace yx::shell
