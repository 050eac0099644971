/*
 * Turns each captured block into 16 kHz mono samples, a level and an append to the recording.
 * capture_sink drives the other two functions, and the averaging state stays in the sink, so a
 * group of frames can start in one block and end in the next.
 */
#include "dictation/sample_pipeline.h"

#include <algorithm>
#include <cmath>


namespace yx::dictation {

void downmix_decimate(DownmixState& s, std::span<const float> block, std::vector<float>& out) {
  const std::size_t frames = block.size() / s.channels;
  const float channel_count = static_cast<float>(s.channels);
  for (std::size_t f = 0; f < frames; ++f) {
    float mean = -0.0f;
    for (unsigned c = 0; c < s.channels; ++c) mean += block[f * s.channels + c];
    mean /= channel_count;
    s.sum += mean;
    s.frames += 1;
    s.phase += 1.0;
    if (s.phase >= s.step) {
      const float value = s.sum / static_cast<float>(s.frames);
      // At 48 kHz the step is 3 and every third frame emits one mean; at 8 kHz it is 0.5 and each
      // frame is emitted twice, hence the loop.
      do {
        out.push_back(value);
        s.phase -= s.step;
      } while (s.phase >= s.step);
      s.sum = 0.0f;
      s.frames = 0;
    }
  }
}

float input_level(std::span<const float> samples) {
  if (samples.empty()) return 0.0f;
  float squares = 0.0f;
  for (float x : samples) squares += x * x;
  float rms = std::sqrt(squares / static_cast<float>(samples.size()));
  if (!(rms >= 0.000001f)) rms = 0.000001f;  // also catches NaN
  // An RMS of 0.1 is -20 dB, which gives (-20 + 60) / 60 = 0.67.
  const float level = (20.0f * std::log10(rms) + 60.0f) / 60.0f;
  return std::min(std::max(level, 0.0f), 1.0f);
}

void capture_sink(CaptureSink& sink, std::span<const float> block) {
  sink.scratch.clear();
  downmix_decimate(sink.downmix, block, sink.scratch);
  sink.level->store(input_level(sink.scratch));
  // Locked only for the append, so the arithmetic above never holds up another user of the buffer.
  auto samples = sink.buffer->lock();
  if (samples.poisoned() || samples->size() >= kMaxRecordedSamples) return;
  const std::size_t take = std::min(sink.scratch.size(), kMaxRecordedSamples - samples->size());
  samples->insert(samples->end(), sink.scratch.begin(), sink.scratch.begin() + static_cast<std::ptrdiff_t>(take));
}

}  // namespace yx::dictation
