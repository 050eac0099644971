// Small value types that commands take as arguments or give as replies. They are shared by the
// command dispatcher, the argument readers and the subsystems whose bodies the dispatcher calls.
#pragma once

#include <cstdint>
#include <string>

#include "dictation/dictation_types.h"

namespace yx {

// A panel rectangle in physical pixels: position of the top-left corner, then width and height.
// Replies encode it as the JSON array [x, y, w, h].
struct PanelRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  friend bool operator==(const PanelRect&, const PanelRect&) = default;
};

// Parameters of one axis of the panel's spring animation. Values are taken as the page sends them;
// what the animation does with a value that is not finite and positive is the animation's business.
struct Spring {
  double mass = 0;
  double tension = 0;
  double friction = 0;
  friend bool operator==(const Spring&, const Spring&) = default;
};

// The dictation records are the dictation service's own.
using DictationResult = dictation::DictationResult;
using ModelEntry = dictation::ModelEntry;

}  // namespace yx
