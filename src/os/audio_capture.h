// The audio layer for capture: the system's default input device, its own format, and an input
// stream whose callbacks run on the layer's worker thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/result.h"

namespace yx::os {

enum class SampleFormat { I8, I16, I24, I32, I64, U8, U16, U24, U32, U64, F32, F64, DsdU8, DsdU16, DsdU32, Other };

struct InputConfig {
  std::uint16_t channels;
  std::uint32_t sample_rate;  // Hz
  SampleFormat format;
  std::string format_name;    // "I16", "F32", ...; the layer's own name for an Other format
};

// One block of interleaved samples in the stream's format (whole samples).
using InputDataCallback = std::function<void(const void* data, std::size_t bytes)>;
using InputErrorCallback = std::function<void(const std::string& text)>;

// A built input stream. Capture begins with start(); destroying the stream releases it, and once
// the destructor has returned neither callback runs again.
class InputStream {
 public:
  virtual ~InputStream() = default;
  // Errors: the layer's text.
  virtual Status start() = 0;
};

class InputDevice {
 public:
  virtual ~InputDevice() = default;
  // The device's own format. Errors: the layer's text.
  virtual Result<InputConfig> default_input_config() = 0;
  // A stream in `config`'s format that does not run until started. Errors: the layer's text.
  virtual Result<std::unique_ptr<InputStream>> build_input_stream(const InputConfig& config,
                                                                  InputDataCallback on_data,
                                                                  InputErrorCallback on_error) = 0;
};

class AudioHost {
 public:
  virtual ~AudioHost() = default;
  // The system's default capture device, or nullptr when there is none or it cannot be reached.
  virtual std::unique_ptr<InputDevice> default_input_device() = 0;
};

// The audio layer of this system (PulseAudio on Linux).
AudioHost& system_audio_host();

}  // namespace yx::os
