// Small value types that commands take as arguments or give as replies. They are shared by the
// command dispatcher, the argument readers and the subsystems whose bodies the dispatcher calls.
#pragma once

#include <cstdint>
#include <string>

#include "common/panel_types.h"
#include "dictation/dictation_types.h"

namespace yx {

// The dictation records are the dictation service's own.
using DictationResult = dictation::DictationResult;
using ModelEntry = dictation::ModelEntry;

}  // namespace yx
