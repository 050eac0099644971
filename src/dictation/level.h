// The recording flag and the input level: process-wide words shared without a lock.
//
// The audio callback writes the level (a float from 0 to 1, kept as its bits), the dictation
// commands set and clear the flag, and `dictation_level` reads both on the UI thread.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

namespace yx::dictation {

inline std::atomic<bool> IS_RECORDING{false};
inline std::atomic<std::uint32_t> INPUT_LEVEL{0};  // bits of a 32-bit float

inline void store_input_level(float level) {
  INPUT_LEVEL.store(std::bit_cast<std::uint32_t>(level), std::memory_order_relaxed);
}

inline float load_input_level() {
  return std::bit_cast<float>(INPUT_LEVEL.load(std::memory_order_relaxed));
}

}  // namespace yx::dictation
