// The program's subsystems, owned in one place: created once at start-up, handed to their
// commands, and kept until the process ends (a panel move's thread or a late capture thread may
// still use them while the process exits, so the program never destroys them).
#pragma once

#include "dictation/dictation.h"
#include "panel/panel.h"
#include "platform/command_registry.h"

namespace yx::shell {

class Program {
 public:
  // Dictation downloads from `models` the models of `catalogue` (whose storage must outlive the
  // program): the built-in host and catalogue unless a test build names others.
  explicit Program(dictation::ModelSource models = dictation::default_model_source(),
                   dictation::Catalogue catalogue = dictation::kModelCatalogue);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Registers every command of the program's own: the shell's, the backup's, the panel's,
  // dictation's and the wallpaper's.
  void add_commands(platform::CommandRegistry& commands);

  dictation::Dictation& dictation() { return dictation_; }

 private:
  panel::Panel panel_;
  dictation::Dictation dictation_;
};

}  // namespace yx::shell
