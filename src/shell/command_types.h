// Small value types that commands take as arguments or give as replies. They are shared by the
// command dispatcher, the argument readers and the subsystems whose bodies the dispatcher calls.
#pragma once

#include <cstdint>
#include <string>

#include "dictation/dictation_types.h"
#include "panel/panel_types.h"

namespace yx {

// The panel's rectangle (physical pixels, replied as [x, y, w, h]) and spring are the panel
// control's own.
using PanelRect = panel::PanelRect;
using Spring = panel::Spring;

// The dictation records are the dictation service's own.
using DictationResult = dictation::DictationResult;
using ModelEntry = dictation::ModelEntry;

}  // namespace yx
