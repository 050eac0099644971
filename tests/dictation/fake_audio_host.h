// A stand-in audio layer for the dictation tests: the paths a real device cannot be made to take
// on demand (formats, failures, stalls, stream errors).
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "os/audio_capture.h"

namespace yx::dictation::testing {

// An audio layer whose device, format and stream behave as a test says. A started stream hands
// `feed` to the data callback in 10 ms blocks of F32 from a thread of its own.
struct FakeHost : os::AudioHost {
  bool has_device = true;
  Result<os::InputConfig> config = os::InputConfig{2, 48000, os::SampleFormat::F32, "F32"};
  Status build = {};
  Status start = {};
  std::chrono::milliseconds stall{0};
  std::vector<float> feed;
  std::optional<std::string> stream_error;
  std::atomic<bool> fed_all{false};  // set once the whole feed went to the data callback

  struct Stream : os::InputStream {
    FakeHost& host;
    os::InputDataCallback on_data;
    os::InputErrorCallback on_error;
    std::atomic<bool> stopping{false};
    std::thread feeder;

    Stream(FakeHost& h, os::InputDataCallback d, os::InputErrorCallback e)
        : host(h), on_data(std::move(d)), on_error(std::move(e)) {}
    ~Stream() override {
      stopping = true;
      if (feeder.joinable()) feeder.join();
    }
    Status start() override {
      if (!host.start) return host.start;
      feeder = std::thread([this] {
        const std::size_t block = 960;
        for (std::size_t at = 0; at < host.feed.size() && !stopping; at += block)
          on_data(host.feed.data() + at, std::min(block, host.feed.size() - at) * sizeof(float));
        host.fed_all = true;
        if (host.stream_error) {
          on_error(*host.stream_error);
          on_error("a second error");
        }
      });
      return {};
    }
  };

  struct Device : os::InputDevice {
    FakeHost& host;
    explicit Device(FakeHost& h) : host(h) {}
    Result<os::InputConfig> default_input_config() override { return host.config; }
    Result<std::unique_ptr<os::InputStream>> build_input_stream(const os::InputConfig&, os::InputDataCallback d,
                                                                os::InputErrorCallback e) override {
      std::this_thread::sleep_for(host.stall);
      if (!host.build) return fail(host.build.error());
      return std::unique_ptr<os::InputStream>(std::make_unique<Stream>(host, std::move(d), std::move(e)));
    }
  };

  std::unique_ptr<os::InputDevice> default_input_device() override {
    if (!has_device) return nullptr;
    return std::make_unique<Device>(*this);
  }
};

}  // namespace yx::dictation::testing
