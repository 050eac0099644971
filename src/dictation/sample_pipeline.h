// What happens to each block the microphone delivers: conversion to 32-bit floats, downmix and
// resampling to 16 kHz mono by averaging, the input level, and the append to the recording's
// buffer. Runs on the audio layer's worker thread only, one block at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dictation/level.h"
#include "dictation/poison_lock.h"

namespace yx::dictation {

inline constexpr std::size_t kMaxRecordedSamples = 1'920'000;  // 120 s at 16 kHz
inline constexpr std::size_t kBlockRoom = 2'048;

// The recording's 16 kHz mono samples, shared by the recording state, the capture thread and the
// data callback.
using SampleBuffer = Poisonable<std::vector<float>>;

struct DownmixState {
  double step;          // input frames per output sample: device rate / 16000; must be positive
  unsigned channels;    // samples per frame, 1 when the device reports 0
  double phase = 0.0;   // frames taken in, less `step` for every sample emitted
  float sum = 0.0f;     // sum of the frame means since the last emission
  std::uint32_t frames = 0;  // frame means in `sum`

  DownmixState(double device_rate, unsigned device_channels)
      : step(device_rate / 16000.0), channels(device_channels == 0 ? 1 : device_channels) {}
};

// Appends the 16 kHz mono samples that `block` (interleaved, `channels` per frame; a trailing
// partial frame is ignored) completes. Groups of frames may span blocks.
void downmix_decimate(DownmixState& state, std::span<const float> block, std::vector<float>& out);

// 0..1, linear in decibels between -60 dBFS RMS (0) and full scale (1); 0 for no samples.
float input_level(std::span<const float> samples);

struct CaptureSink {
  std::vector<float> scratch;
  std::shared_ptr<SampleBuffer> buffer;
  DownmixState downmix;
  InputLevel* level;  // outlives the recording

  CaptureSink(std::shared_ptr<SampleBuffer> shared, DownmixState state, InputLevel& input_level)
      : buffer(std::move(shared)), downmix(state), level(&input_level) {
    scratch.reserve(kBlockRoom);
  }
};

// Downmixes one float block, stores its level in the sink's input level and appends the new
// samples to the buffer while it holds fewer than kMaxRecordedSamples (the rest is dropped; a
// poisoned buffer takes nothing).
void capture_sink(CaptureSink& sink, std::span<const float> block);

// Sample conversions to floats: I16 x/32768, I32 nearest float times 2^-31, U16 (x-32768)/32768.
inline float sample_to_float(std::int16_t x) { return static_cast<float>(x) * 0x1p-15f; }
inline float sample_to_float(std::int32_t x) { return static_cast<float>(x) * 0x1p-31f; }
inline float sample_to_float(std::uint16_t x) { return static_cast<float>(static_cast<int>(x) - 32768) * 0x1p-15f; }

// The data callback for an integer format: converts each block into `converted`, then sinks it.
template <class Sample>
struct ConvertingCallback {
  std::vector<float> converted;
  CaptureSink sink;

  explicit ConvertingCallback(CaptureSink s) : sink(std::move(s)) { converted.reserve(kBlockRoom); }

  void operator()(std::span<const Sample> block) {
    converted.clear();
    if (block.size() > converted.capacity()) converted.reserve(block.size());
    for (Sample x : block) converted.push_back(sample_to_float(x));
    capture_sink(sink, converted);
  }
};

}  // namespace yx::dictation
