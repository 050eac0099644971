// Records that the dictation commands answer to the pages.
#pragma once

#include <cstdint>
#include <string>

namespace yx::dictation {

// A finished dictation: the cleaned transcript and the recorded length (floor of samples / 16).
struct DictationResult {
  std::string text;
  std::uint64_t duration_ms;
};

// One catalogue model as the panel lists it.
struct ModelEntry {
  std::string id, label;
  std::uint64_t bytes;
  bool installed;
};

}  // namespace yx::dictation
