/*
 * Builds the dictation subsystem on the system audio host and registers the commands of each
 * subsystem, handing the panel and dictation commands the objects this class owns.
 */
#include "shell/program.h"

#include <utility>

#include "backup/backup_commands.h"
#include "dictation/dictation_commands.h"
#include "os/audio_capture.h"
#include "os/file_ops.h"
#include "panel/panel_commands.h"
#include "shell/shell_commands.h"
#include "wallpaper/wallpaper_commands.h"

namespace yx::shell {

// panel_ is declared first, so it is constructed before dictation_, whatever this list says.
Program::Program(dictation::ModelSource models, dictation::Catalogue catalogue)
    : dictation_(os::system_audio_host(), std::move(models), catalogue) {}

void Program::add_commands(platform::CommandRegistry& commands) {
  add_shell_commands(commands);
  backup::add_backup_commands(commands, os::system_file_ops());
  panel::add_panel_commands(commands, panel_.control());
  dictation::add_dictation_commands(commands, dictation_);
  wallpaper::add_wallpaper_commands(commands);
}

}  // namespace yx::shell
