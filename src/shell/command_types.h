// Small value types that commands take as arguments or give as replies. They are shared by the
// command dispatcher, the argument readers and the subsystems whose bodies the dispatcher calls.
#pragma once

#include <cstdint>
#include <string>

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

// What a finished dictation answers: the transcript and the length of the recording.
struct DictationResult {
  std::string text;
  std::uint64_t duration_ms = 0;
};

// One speech model the user can pick: its id, the label shown, its size and whether it is on disk.
struct ModelEntry {
  std::string id;
  std::string label;
  std::uint64_t bytes = 0;
  bool installed = false;
};

}  // namespace yx
