// WASAPI capture under wine, whose audio driver forwards to a private PulseAudio daemon (the
// pulse fixture) whose default source is the monitor of a sink playing a 440 Hz tone. Without
// PULSE_SERVER the fixture is absent and the capture tests fail; the no-device test sets a server
// that does not exist.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "os/audio_capture.h"

namespace yx::os {
namespace {

TEST(AudioCaptureWin, CapturesTheDefaultSourceInItsOwnFormat) {
  ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "run through ctest: the PulseAudio fixture is missing";
  auto device = system_audio_host().default_input_device();
  ASSERT_NE(device, nullptr);
  auto config = device->default_input_config();
  ASSERT_TRUE(config.ok()) << config.error();
  ASSERT_EQ(config->format, SampleFormat::F32) << config->format_name;  // wine's shared-mode mix format
  ASSERT_GT(config->channels, 0);
  ASSERT_GT(config->sample_rate, 0u);

  std::mutex mutex;
  std::vector<float> samples;
  std::atomic<int> errors{0};
  const DWORD caller = GetCurrentThreadId();
  std::atomic<bool> on_caller_thread{false};
  auto stream = device->build_input_stream(
      *config,
      [&](const void* data, std::size_t bytes) {
        if (GetCurrentThreadId() == caller) on_caller_thread = true;
        std::lock_guard lock(mutex);
        const auto* f = static_cast<const float*>(data);
        samples.insert(samples.end(), f, f + bytes / sizeof(float));
      },
      [&](const std::string&) { ++errors; });
  ASSERT_TRUE(stream.ok()) << stream.error();
  Sleep(200);
  {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(samples.empty()) << "captured before start";
  }
  ASSERT_TRUE((*stream)->start().ok());
  for (int i = 0; i < 100; ++i) {
    Sleep(50);
    std::lock_guard lock(mutex);
    if (samples.size() >= config->sample_rate * config->channels) break;  // one second
  }
  stream->reset();  // after this no callback may run
  const std::size_t captured = samples.size();
  Sleep(200);
  EXPECT_EQ(samples.size(), captured);
  EXPECT_EQ(errors, 0);
  EXPECT_FALSE(on_caller_thread);

  ASSERT_GE(captured, config->sample_rate * config->channels / 2);
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.05f);  // the tone, not silence
  EXPECT_LE(peak, 1.0f);
}

TEST(AudioCaptureWin, BuildingInAnotherFormatThanTheDevicesOwnFails) {
  ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "run through ctest: the PulseAudio fixture is missing";
  auto device = system_audio_host().default_input_device();
  ASSERT_NE(device, nullptr);
  auto config = device->default_input_config();
  ASSERT_TRUE(config.ok());
  InputConfig other = *config;
  other.sample_rate = config->sample_rate == 16000 ? 22050 : 16000;
  auto stream = device->build_input_stream(other, [](const void*, std::size_t) {}, [](const std::string&) {});
  ASSERT_FALSE(stream.ok());
  // AUDCLNT_E_UNSUPPORTED_FORMAT; wine has no message for it, Windows has.
  EXPECT_NE(stream.error().find("0x88890008"), std::string::npos) << stream.error();
}

}  // namespace
}  // namespace yx::os
