/*
 * Checks the path of captured samples from device format to stored 16 kHz mono: conversion to
 * floats, averaging of channels and frames, the level on a 0 to 1 scale, and the sink that appends
 * to a shared buffer. The downmix state carries an open group of frames from one block to the
 * next, so calls on one state depend on their order. The sink writes the buffer and the level, and
 * the tests read both back through their own handles.
 */
#include "dictation/sample_pipeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "dictation/level.h"

namespace yx::dictation {
namespace {

std::vector<float> run(DownmixState& s, const std::vector<float>& block) {
  std::vector<float> out;
  downmix_decimate(s, block, out);
  return out;
}

TEST(SampleConversion, FormatsToFloats) {
  EXPECT_EQ(sample_to_float(std::int16_t{-32768}), -1.0f);
  EXPECT_EQ(sample_to_float(std::int16_t{16384}), 0.5f);
  // 2147483647 has no exact float and rounds up to 2147483648, hence a full 1.0 rather than
  // slightly less.
  EXPECT_EQ(sample_to_float(std::int32_t{2147483647}), 1.0f);
  EXPECT_EQ(sample_to_float(std::int32_t{-2147483647 - 1}), -1.0f);
  // Unsigned samples are centred on 32768, which is silence: (65535 - 32768) / 32768 gives the
  // last value.
  EXPECT_EQ(sample_to_float(std::uint16_t{32768}), 0.0f);
  EXPECT_EQ(sample_to_float(std::uint16_t{0}), -1.0f);
  EXPECT_EQ(sample_to_float(std::uint16_t{65535}), 32767.0f / 32768.0f);
}

TEST(Downmix, RatesAndChannels) {
  struct Case {
    double rate;
    unsigned channels;
    std::size_t frames;
    std::size_t expected;
  } cases[] = {
      {48000, 2, 480, 160}, {48000, 1, 48000, 16000}, {44100, 2, 44100, 15999},
      {32000, 1, 100, 50},  {16000, 1, 123, 123},     {8000, 1, 10, 20},
  };
  // At 48 kHz three frames make one output, so 480 give 160; at 8 kHz each frame is repeated, so
  // 10 give 20.
  for (const auto& c : cases) {
    DownmixState s(c.rate, c.channels);
    std::vector<float> block(c.frames * c.channels, 0.25f);
    EXPECT_EQ(run(s, block).size(), c.expected) << c.rate << " Hz";
  }
}

TEST(Downmix, AveragesFrameMeansAndCarriesGroupsAcrossBlocks) {
  DownmixState s(48000, 2);
  // Frame means 1, 2, 3 | 4, 5, 6: each output is the mean of three frame means.
  auto out = run(s, {0, 2, 1, 3, 2, 4, 3, 5, 4, 6, 5, 7});
  EXPECT_EQ(out, (std::vector<float>{2.0f, 5.0f}));
  EXPECT_EQ(s.phase, 0.0);
  EXPECT_EQ(s.frames, 0u);

  EXPECT_TRUE(run(s, {1, 1, 1, 1}).empty());  // two frames: the group is still open
  // The open group closes with the third frame: (1 + 1 + 4) / 3 = 2.
  EXPECT_EQ(run(s, {4, 4}), (std::vector<float>{2.0f}));

  DownmixState odd(16000, 2);
  EXPECT_EQ(run(odd, {1, 3, 5, 7, 9, 11, 100}).size(), 3u);  // the seventh sample is ignored

  DownmixState low(8000, 1);
  EXPECT_EQ(run(low, {0.5f, -0.5f}), (std::vector<float>{0.5f, 0.5f, -0.5f, -0.5f}));

  DownmixState zero_channels(16000, 0);
  EXPECT_EQ(zero_channels.channels, 1u);
  EXPECT_EQ(run(zero_channels, {0.1f, 0.2f}).size(), 2u);
}

TEST(InputLevel, DecibelScale) {
  EXPECT_EQ(input_level({}), 0.0f);
  EXPECT_EQ(input_level(std::vector<float>(160, 0.0f)), 0.0f);
  EXPECT_EQ(input_level(std::vector<float>(160, 1.0f)), 1.0f);
  EXPECT_EQ(input_level(std::vector<float>(160, -1.0f)), 1.0f);
  // A constant 0.1 is -20 dB; on a scale of 60 dB that is (60 - 20) / 60 = 2/3.
  EXPECT_NEAR(input_level(std::vector<float>(160, 0.1f)), 2.0f / 3.0f, 1e-5);
  EXPECT_EQ(input_level(std::vector<float>(10, NAN)), 0.0f);
}

TEST(CaptureSink, StoresLevelAndStopsAtTheCap) {
  InputLevel level;
  auto buffer = std::make_shared<SampleBuffer>();
  // Leaves room for 10 samples, so the 160 of the next block must be cut to fit. The guard is a
  // temporary and is gone before the sink runs.
  buffer->lock()->assign(kMaxRecordedSamples - 10, 0.0f);
  CaptureSink sink(buffer, DownmixState(48000, 2), level);
  std::vector<float> block(960, 1.0f);  // 10 ms of 48 kHz stereo -> 160 samples
  capture_sink(sink, block);
  EXPECT_EQ(buffer->lock()->size(), kMaxRecordedSamples);
  EXPECT_EQ(level.load(), 1.0f);

  std::fill(block.begin(), block.end(), 0.0f);
  capture_sink(sink, block);  // full: nothing appended, the level still follows
  EXPECT_EQ(buffer->lock()->size(), kMaxRecordedSamples);
  EXPECT_EQ(level.load(), 0.0f);

  // A nonzero level is planted first, so that the 0 afterwards shows a write and not a leftover.
  level.store(0.5f);
  capture_sink(sink, std::vector<float>(2, 1.0f));  // no group completed: level 0
  EXPECT_EQ(level.load(), 0.0f);
}

TEST(CaptureSink, ConvertingCallbackFeedsTheSink) {
  InputLevel level;
  auto buffer = std::make_shared<SampleBuffer>();
  ConvertingCallback<std::int16_t> callback(CaptureSink(buffer, DownmixState(16000, 1), level));
  const std::int16_t block[] = {-32768, 16384, 0};
  callback(block);
  EXPECT_EQ(*buffer->lock(), (std::vector<float>{-1.0f, 0.5f, 0.0f}));
}

TEST(Poisonable, ExceptionWhileHeldPoisonsForGood) {
  InputLevel level;
  auto buffer = std::make_shared<SampleBuffer>();
  EXPECT_FALSE(buffer->poisoned());
  try {
    // Unwinding destroys the guard while the exception is in flight, which is what poisons the
    // buffer.
    auto held = buffer->lock();
    throw std::runtime_error("fault");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(buffer->poisoned());
  CaptureSink sink(buffer, DownmixState(16000, 1), level);
  capture_sink(sink, std::vector<float>(5, 0.5f));
  EXPECT_TRUE(buffer->lock()->empty());  // a poisoned buffer takes nothing
}

}  // namespace
}  // namespace yx::dictation
