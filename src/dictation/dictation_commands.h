// The dictation commands, all granted to the panel page. The session commands (start, stop,
// cancel, available) run on a blocking thread, so a slow device or a transcription never holds a
// worker; the model list and the install run on a worker; the level is read on the UI thread.
// Bodies and texts: dictation/dictation.h.
#pragma once

#include <string>
#include <vector>

#include "dictation/dictation.h"
#include "platform/command_registry.h"

namespace yx::dictation {

void add_dictation_commands(platform::CommandRegistry& commands, Dictation& dictation);

// {"text":...,"duration_ms":...}
std::string dictation_result_json(const DictationResult& result);

// [{"id":...,"label":...,"bytes":...,"installed":...}, ...]
std::string model_list_json(const std::vector<ModelEntry>& models);

}  // namespace yx::dictation
