// The capture thread of one recording: opens the default microphone, runs its input stream until
// told to stop, and hands back what was recorded.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/result.h"
#include "dictation/poison_lock.h"
#include "dictation/sample_pipeline.h"
#include "os/audio_capture.h"

namespace yx::dictation {

// The text of the first stream error of a recording.
using StreamErrorSlot = Poisonable<std::optional<std::string>>;

// The sending end of a recording's stop signal. Sending, or letting the sender go, ends the
// capture thread's wait. Move-only.
class StopSender {
 public:
  struct Channel {
    std::mutex mutex;
    std::condition_variable cv;
    bool stopped = false;
  };

  StopSender() = default;
  explicit StopSender(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
  StopSender(StopSender&&) noexcept = default;
  StopSender& operator=(StopSender&& other) noexcept {
    send();
    channel_ = std::move(other.channel_);
    return *this;
  }
  ~StopSender() { send(); }

  void send() {
    if (!channel_) return;
    {
      std::lock_guard lock(channel_->mutex);
      channel_->stopped = true;
    }
    channel_->cv.notify_all();
    channel_.reset();
  }

 private:
  std::shared_ptr<Channel> channel_;
};

// A running capture, as start_capture_thread answers it.
struct RunningCapture {
  StopSender stop_sender;
  std::thread capture_thread;
};

// The recording state of one dictation.
struct DictationSession {
  StopSender stop_sender;
  std::optional<std::string> language;
  std::thread capture_thread;
  std::shared_ptr<SampleBuffer> sample_buffer;
  std::shared_ptr<StreamErrorSlot> error_slot;
};

struct CapturedAudio {
  std::vector<float> samples;
  std::optional<std::string> stream_error;
  std::optional<std::string> language;
};

// Starts the capture thread (named "vl-dictation-ca": Linux keeps 15 characters of a thread name)
// on `host`'s default input device and waits up to 5 s for its report.
// Errors: "NO_DEVICE", "no usable input config: {}", "unsupported sample format {}",
// "could not open the microphone: {}", "could not start the microphone: {}",
// "the microphone did not start in time" (deadline passed, or the thread ended without a report;
// a late thread is left detached and releases its stream at once), or the I/O error text of a
// failed thread start.
// The samples' level goes to `level`, which must outlive the capture.
Result<RunningCapture> start_capture_thread(os::AudioHost& host, std::shared_ptr<SampleBuffer> buffer,
                                            std::shared_ptr<StreamErrorSlot> slot, InputLevel& level);

// Stops the capture thread, waits for it (the stream is released when it returns), and moves the
// samples out, leaving the buffer empty. Never fails: a poisoned buffer or slot answers no samples
// or no error.
CapturedAudio stop_capture(DictationSession session);

}  // namespace yx::dictation
