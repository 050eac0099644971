// The recording flag and the input level of the one recording: words shared without a lock.
//
// The audio callback writes the level (a float from 0 to 1, kept as its bits), the dictation
// commands set and clear the flag, and `dictation_level` reads both on the UI thread.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

namespace yx::dictation {

class InputLevel {
 public:
  void store(float level) { bits_.store(std::bit_cast<std::uint32_t>(level), std::memory_order_relaxed); }
  float load() const { return std::bit_cast<float>(bits_.load(std::memory_order_relaxed)); }

  void set_recording(bool recording) { recording_.store(recording); }
  bool recording() const { return recording_.load(); }

  // What the page is shown: the level while a recording runs, 0 otherwise, so a level left over
  // from the last recording never shows once it has ended.
  float current() const {
    if (!recording_.load(std::memory_order_relaxed)) return 0.0f;
    return load();
  }

 private:
  std::atomic<bool> recording_{false};
  std::atomic<std::uint32_t> bits_{0};
};

}  // namespace yx::dictation
