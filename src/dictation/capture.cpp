/*
 * Runs one recording on its own thread and passes the start-up outcome and the recorded samples
 * between threads. start_capture_thread spawns run_capture_thread and waits for a single report
 * through a ReadyChannel; on success the thread keeps its stream open until the stop channel is
 * signalled. Meanwhile the stream's callbacks work on the shared sample buffer and error slot.
 * stop_capture signals first, then joins, and reads both after that.
 */
#include "dictation/capture.h"

#include <pthread.h>

#include <chrono>
#include <system_error>

#include "os/os_error.h"

namespace yx::dictation {
namespace {

constexpr auto kStartDeadline = std::chrono::seconds(5);

// One report from the capture thread: success or an error text. The thread's end without a
// report is seen as `sender_gone`.
struct ReadyChannel {
  std::mutex mutex;
  std::condition_variable cv;
  std::optional<Status> report;
  bool sender_gone = false;

  // The first report wins and a later one is dropped. The lock is released before the notify, so
  // the woken waiter does not run straight into a held mutex.
  void send(Status status) {
    {
      std::lock_guard lock(mutex);
      if (!report) report = std::move(status);
    }
    cv.notify_all();
  }
};

// Moving a sender leaves its channel pointer null, so the copies made on the way into the thread
// do not raise `sender_gone`; just the last holder does. This lets a thread that ends without
// reporting wake the starter before the deadline.
class ReadySender {
 public:
  explicit ReadySender(std::shared_ptr<ReadyChannel> c) : channel_(std::move(c)) {}
  ReadySender(ReadySender&&) noexcept = default;
  ~ReadySender() {
    if (!channel_) return;
    {
      std::lock_guard lock(channel_->mutex);
      channel_->sender_gone = true;
    }
    channel_->cv.notify_all();
  }
  void send(Status status) { channel_->send(std::move(status)); }

 private:
  std::shared_ptr<ReadyChannel> channel_;
};

void on_stream_error(StreamErrorSlot& slot, const std::string& text) {
  auto held = slot.lock();
  // Keeps the first error: later ones are often consequences of it.
  if (held.poisoned() || held->has_value()) return;
  *held = text;
}

// The data callback for the device's format, or none for a format the capture does not take.
std::optional<os::InputDataCallback> data_callback_for(os::SampleFormat format, CaptureSink sink) {
  switch (format) {
    case os::SampleFormat::I16:
      // `n` counts bytes, so 960 bytes are 480 samples here but 240 for the 32-bit formats. The
      // converter sits behind a shared_ptr, so copies of the callback carry on with the same
      // state.
      return [cb = std::make_shared<ConvertingCallback<std::int16_t>>(std::move(sink))](const void* d, std::size_t n) {
        (*cb)({static_cast<const std::int16_t*>(d), n / sizeof(std::int16_t)});
      };
    case os::SampleFormat::I32:
      return [cb = std::make_shared<ConvertingCallback<std::int32_t>>(std::move(sink))](const void* d, std::size_t n) {
        (*cb)({static_cast<const std::int32_t*>(d), n / sizeof(std::int32_t)});
      };
    case os::SampleFormat::U16:
      return [cb = std::make_shared<ConvertingCallback<std::uint16_t>>(std::move(sink))](const void* d, std::size_t n) {
        (*cb)({static_cast<const std::uint16_t*>(d), n / sizeof(std::uint16_t)});
      };
    case os::SampleFormat::F32:
      return [s = std::make_shared<CaptureSink>(std::move(sink))](const void* d, std::size_t n) {
        capture_sink(*s, {static_cast<const float*>(d), n / sizeof(float)});
      };
    default:
      return std::nullopt;
  }
}

// Builds, starts and releases the stream on this one thread. Every failure before the wait sends
// its text and returns, which ends the thread.
void run_capture_thread(os::AudioHost& host, ReadySender ready, std::shared_ptr<StopSender::Channel> stop,
                        std::shared_ptr<SampleBuffer> buffer, std::shared_ptr<StreamErrorSlot> slot,
                        InputLevel* level) {
  pthread_setname_np(pthread_self(), "vl-dictation-ca");
  std::unique_ptr<os::InputStream> stream;
  {
    auto device = host.default_input_device();
    if (!device) return ready.send(fail("NO_DEVICE"));
    auto config = device->default_input_config();
    if (!config) return ready.send(fail("no usable input config: " + config.error()));
    // A rate of 0 would make the resampler emit without end, and PulseAudio cannot record 0
    // channels: refuse both before a stream is built.
    if (config->sample_rate == 0) return ready.send(fail("no usable input config: the device reports a sample rate of 0"));
    if (config->channels == 0) return ready.send(fail("no usable input config: the device reports 0 channels"));
    CaptureSink sink(buffer, DownmixState(static_cast<double>(config->sample_rate), config->channels), *level);
    auto on_data = data_callback_for(config->format, std::move(sink));
    if (!on_data) return ready.send(fail("unsupported sample format " + config->format_name));
    // The error callback holds its own reference to the slot, so the slot lives as long as the
    // callback does.
    auto built = device->build_input_stream(*config, std::move(*on_data),
                                            [slot](const std::string& text) { on_stream_error(*slot, text); });
    if (!built) return ready.send(fail("could not open the microphone: " + built.error()));
    stream = std::move(*built);
  }  // the device goes as soon as the stream is built
  if (auto started = stream->start(); !started)
    return ready.send(fail("could not start the microphone: " + started.error()));
  ready.send({});
  std::unique_lock lock(stop->mutex);
  // The flag is tested before sleeping, so a stop sent before this point is not lost, and a
  // spurious wake-up goes back to waiting.
  stop->cv.wait(lock, [&] { return stop->stopped; });
  lock.unlock();
  stream.reset();  // released before the thread's other inputs
}

}  // namespace

Result<RunningCapture> start_capture_thread(os::AudioHost& host, std::shared_ptr<SampleBuffer> buffer,
                                            std::shared_ptr<StreamErrorSlot> slot, InputLevel& level) {
  auto ready = std::make_shared<ReadyChannel>();
  auto stop = std::make_shared<StopSender::Channel>();
  // Owned by this scope until success: any failure return destroys it, which signals stop to a
  // thread that may still be opening the device.
  StopSender stop_sender(stop);
  std::thread thread;
  try {
    thread = std::thread(run_capture_thread, std::ref(host), ReadySender(ready), stop, std::move(buffer),
                         std::move(slot), &level);
  } catch (const std::system_error& e) {
    return fail(os::os_error_text(e.code().value()));
  }

  std::unique_lock lock(ready->mutex);
  ready->cv.wait_until(lock, std::chrono::steady_clock::now() + kStartDeadline,
                       [&] { return ready->report.has_value() || ready->sender_gone; });
  // Taken under the lock, since a thread past the deadline may still be writing its report.
  std::optional<Status> report = std::move(ready->report);
  lock.unlock();

  if (report && report->ok()) return RunningCapture{std::move(stop_sender), std::move(thread)};
  if (report) {
    // The thread returns right after sending a failure, so this join is short. It is also
    // required: destroying a joinable std::thread terminates the process.
    thread.join();
    return std::move(*report).take_failure();
  }
  thread.detach();  // it releases its stream at once: the stop sender goes with this scope
  return fail("the microphone did not start in time");
}

// The signal must come before the join, or the join would wait for a thread that is itself waiting
// for stop. After the join the stream is gone, so the samples taken are complete.
CapturedAudio stop_capture(DictationSession session) {
  session.stop_sender.send();
  if (session.capture_thread.joinable()) session.capture_thread.join();
  CapturedAudio out;
  {
    auto samples = session.sample_buffer->lock();
    if (!samples.poisoned()) out.samples = std::exchange(*samples, {});
  }
  {
    auto error = session.error_slot->lock();
    if (!error.poisoned()) out.stream_error = *error;
  }
  out.language = std::move(session.language);
  return out;
}

}  // namespace yx::dictation
