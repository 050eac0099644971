// Capture through PulseAudio's threaded main loop: the loop's thread is the audio layer's worker
// thread and runs the stream callbacks.
#include <pulse/pulseaudio.h>

#include <memory>
#include <optional>

#include "os/audio_capture.h"

namespace yx::os {
namespace {

// A running main loop with a connected context. Destroying it stops the loop thread first, so
// no callback of its runs afterwards.
class PulseConnection {
 public:
  // Gives back a connection whose context is ready, or null on any failure. The early returns rely
  // on the destructor, which copes with a loop or context that was never created and a thread that
  // never started.
  static std::shared_ptr<PulseConnection> connect() {
    auto c = std::shared_ptr<PulseConnection>(new PulseConnection);
    c->loop_ = pa_threaded_mainloop_new();
    if (!c->loop_) return nullptr;
    c->ctx_ = pa_context_new(pa_threaded_mainloop_get_api(c->loop_), "Yoxel dictation");
    if (!c->ctx_) return nullptr;
    // Set before the loop thread starts, so no lock is needed yet and no state change after the
    // connect goes unsignalled.
    pa_context_set_state_callback(c->ctx_, &PulseConnection::signal_context, c->loop_);
    // No autospawn: a daemon appears only where the session runs one.
    if (pa_context_connect(c->ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return nullptr;
    if (pa_threaded_mainloop_start(c->loop_) < 0) return nullptr;
    c->running_ = true;
    // Declared after c, so on return the lock is released before a failed connection is destroyed:
    // the loop thread can't be stopped while this thread holds its lock.
    Lock lock(*c);
    for (;;) {
      const pa_context_state_t state = pa_context_get_state(c->ctx_);
      if (state == PA_CONTEXT_READY) return c;
      if (!PA_CONTEXT_IS_GOOD(state)) return nullptr;
      // Waiting releases the lock and takes it back on a signal. The state is read again each
      // time, since a signal only says that something changed.
      pa_threaded_mainloop_wait(c->loop_);
    }
  }

  // Must run neither on the loop's thread nor with its lock held, because the stop joins that
  // thread. Once it has stopped, the context can be used without the lock. The context goes before
  // the loop whose API it was built on.
  ~PulseConnection() {
    if (running_) pa_threaded_mainloop_stop(loop_);
    if (ctx_) {
      pa_context_set_state_callback(ctx_, nullptr, nullptr);
      pa_context_disconnect(ctx_);
      pa_context_unref(ctx_);
    }
    if (loop_) pa_threaded_mainloop_free(loop_);
  }

  // Holds the loop's lock (every call into the context needs it).
  class Lock {
   public:
    explicit Lock(PulseConnection& c) : loop_(c.loop_) { pa_threaded_mainloop_lock(loop_); }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }

   private:
    pa_threaded_mainloop* loop_;
  };

  // Waits, with the lock held, until the operation has finished; false when it could not start.
  bool await(pa_operation* op) {
    // Takes over the operation's reference. True means only that it is no longer running: one
    // cancelled by a lost connection ends here too without its callback having delivered a result,
    // so callers check the result separately.
    if (!op) return false;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop_);
    pa_operation_unref(op);
    return true;
  }

  // The context's latest error, so it is read right after the failing call, under the lock or on
  // the loop's thread.
  std::string error_text() const { return pa_strerror(pa_context_errno(ctx_)); }
  pa_context* context() const { return ctx_; }
  pa_threaded_mainloop* loop() const { return loop_; }

 private:
  PulseConnection() = default;
  static void signal_context(pa_context*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
  }

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* ctx_ = nullptr;
  bool running_ = false;
};

// The NE names mean the machine's own byte order: on a little-endian machine S16LE becomes I16,
// while S16BE falls to the default and stays Other.
InputConfig config_of(const pa_sample_spec& spec) {
  InputConfig c{spec.channels, spec.rate, SampleFormat::Other, pa_sample_format_to_string(spec.format)};
  switch (spec.format) {
    case PA_SAMPLE_U8: c.format = SampleFormat::U8, c.format_name = "U8"; break;
    case PA_SAMPLE_S16NE: c.format = SampleFormat::I16, c.format_name = "I16"; break;
    case PA_SAMPLE_S32NE: c.format = SampleFormat::I32, c.format_name = "I32"; break;
    case PA_SAMPLE_S24NE: c.format = SampleFormat::I24, c.format_name = "I24"; break;
    case PA_SAMPLE_FLOAT32NE: c.format = SampleFormat::F32, c.format_name = "F32"; break;
    default: break;  // A-law, µ-law, 24-in-32 and byte-swapped formats keep PulseAudio's names
  }
  return c;
}

class PulseStream : public InputStream {
 public:
  PulseStream(std::shared_ptr<PulseConnection> connection, InputDataCallback on_data, InputErrorCallback on_error)
      : connection_(std::move(connection)), on_data_(std::move(on_data)), on_error_(std::move(on_error)) {}

  // Taking the lock waits out a callback in progress, and clearing both callbacks before the
  // disconnect keeps its state change from reaching a half-destroyed object. The loop's lock can't
  // be taken from its own thread, so a stream must not be destroyed inside its data or error
  // callback.
  ~PulseStream() override {
    if (!stream_) return;
    PulseConnection::Lock lock(*connection_);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }

  // Creates and connects the record stream, corked; with the loop's lock held.
  Status open(const char* source, const pa_sample_spec& spec, const pa_channel_map& map) {
    pa_context* ctx = connection_->context();
    stream_ = pa_stream_new(ctx, "Dictation", &spec, &map);
    if (!stream_) return fail(connection_->error_text());
    pa_stream_set_state_callback(stream_, &PulseStream::on_state, this);
    pa_stream_set_read_callback(stream_, &PulseStream::on_read, this);
    pa_buffer_attr attr{};
    // All ones lets the server choose the largest buffer it supports.
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // For 48000 Hz stereo F32 this is 480 frames of 8 bytes, 3840 bytes. With the adjust-latency
    // flag the server also tunes the source's own latency towards it.
    attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(10'000, &spec));  // 10 ms blocks
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_record(stream_, source, &attr, flags) < 0) return fail(connection_->error_text());
    for (;;) {
      const pa_stream_state_t state = pa_stream_get_state(stream_);
      if (state == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(state)) return fail(connection_->error_text());
      pa_threaded_mainloop_wait(connection_->loop());
    }
    // From here on a failed stream goes to on_error_; until now it is the return value of open, so
    // one failure isn't reported twice.
    opened_ = true;
    return {};
  }

  // Uncorks the stream that open left silent, and waits for the server's answer.
  Status start() override {
    PulseConnection::Lock lock(*connection_);
    int success = 0;
    // Runs on the loop's thread while start waits; the loop's lock guards cork_result_ between the
    // two.
    auto done = [](pa_stream*, int ok, void* user) {
      auto* self = static_cast<PulseStream*>(user);
      self->cork_result_ = ok;
      pa_threaded_mainloop_signal(self->connection_->loop(), 0);
    };
    // Stays -1 when the operation is cancelled before its callback runs, which the check for 1
    // then turns into a failure.
    cork_result_ = -1;
    if (!connection_->await(pa_stream_cork(stream_, 0, done, this))) return fail(connection_->error_text());
    success = cork_result_;
    if (success != 1) return fail(connection_->error_text());
    return {};
  }

 private:
  // The signal wakes the wait in open.
  static void on_state(pa_stream* s, void* user) {
    auto* self = static_cast<PulseStream*>(user);
    pa_threaded_mainloop_signal(self->connection_->loop(), 0);
    if (self->opened_ && pa_stream_get_state(s) == PA_STREAM_FAILED) self->on_error_(self->connection_->error_text());
  }

  static void on_read(pa_stream* s, size_t, void* user) {
    auto* self = static_cast<PulseStream*>(user);
    // One callback may cover several fragments, so it reads until nothing is left.
    while (pa_stream_readable_size(s) > 0) {
      const void* data = nullptr;
      size_t bytes = 0;
      if (pa_stream_peek(s, &data, &bytes) < 0) {
        self->on_error_(self->connection_->error_text());
        return;
      }
      // An empty buffer: nothing was peeked, so there is nothing to drop.
      if (bytes == 0) return;
      if (data) self->on_data_(data, bytes);  // no data with a size: a hole, dropped
      // Needed for a hole as well, or the next peek would return the same fragment. It also ends
      // the life of data, so on_data_ must copy what it wants to keep.
      pa_stream_drop(s);
    }
  }

  // Shared with the device, so a stream keeps working after its device is gone; the last holder
  // closes the connection.
  std::shared_ptr<PulseConnection> connection_;
  InputDataCallback on_data_;
  InputErrorCallback on_error_;
  pa_stream* stream_ = nullptr;
  bool opened_ = false;
  int cork_result_ = -1;
};

class PulseDevice : public InputDevice {
 public:
  PulseDevice(std::shared_ptr<PulseConnection> c, std::string name, pa_sample_spec spec, pa_channel_map map)
      : connection_(std::move(c)), name_(std::move(name)), spec_(spec), map_(map) {}

  Result<InputConfig> default_input_config() override { return config_of(spec_); }

  Result<std::unique_ptr<InputStream>> build_input_stream(const InputConfig& config, InputDataCallback on_data,
                                                          InputErrorCallback on_error) override {
    // Only channels and rate come from the request; the sample format stays the source's, and the
    // server converts the rest.
    pa_sample_spec spec = spec_;
    spec.channels = static_cast<std::uint8_t>(config.channels);
    spec.rate = config.sample_rate;
    if (!pa_sample_spec_valid(&spec)) return fail("The requested stream configuration is not supported by the device.");
    pa_channel_map map = map_;
    // A stereo source asked for one channel can't use its two-entry map, so it gets the default
    // mono one.
    if (map.channels != spec.channels) pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    auto stream = std::make_unique<PulseStream>(connection_, std::move(on_data), std::move(on_error));
    Status opened;
    {
      // The inner block releases the lock before a stream that failed to open is destroyed, as its
      // destructor takes the lock itself.
      PulseConnection::Lock lock(*connection_);
      opened = stream->open(name_.c_str(), spec, map);
    }
    if (!opened) return std::move(opened).take_failure();
    return std::unique_ptr<InputStream>(std::move(stream));
  }

 private:
  std::shared_ptr<PulseConnection> connection_;
  std::string name_;
  pa_sample_spec spec_;
  pa_channel_map map_;
};

class PulseHost : public AudioHost {
 public:
  // Opens a new connection on each call, then asks for the default source's name and, with it, the
  // source's format. Null when either is lacking.
  std::unique_ptr<InputDevice> default_input_device() override {
    auto connection = PulseConnection::connect();
    if (!connection) return nullptr;
    // Lives on this stack frame while callbacks write to it, which holds because await returns
    // only once the operation has ended.
    struct Found {
      pa_threaded_mainloop* loop;
      std::optional<std::string> name;
      std::optional<std::pair<pa_sample_spec, pa_channel_map>> format;
    } found{connection->loop(), std::nullopt, std::nullopt};
    PulseConnection::Lock lock(*connection);
    auto on_server = [](pa_context*, const pa_server_info* info, void* user) {
      auto* f = static_cast<Found*>(user);
      if (info && info->default_source_name && *info->default_source_name) f->name = info->default_source_name;
      pa_threaded_mainloop_signal(f->loop, 0);
    };
    if (!connection->await(pa_context_get_server_info(connection->context(), on_server, &found)) || !found.name)
      return nullptr;
    auto on_source = [](pa_context*, const pa_source_info* info, int, void* user) {
      auto* f = static_cast<Found*>(user);
      // Called once with the source and again with null info to end the list; the null call must
      // not disturb what was found.
      if (info) f->format.emplace(info->sample_spec, info->channel_map);
      pa_threaded_mainloop_signal(f->loop, 0);
    };
    if (!connection->await(pa_context_get_source_info_by_name(connection->context(), found.name->c_str(), on_source,
                                                              &found)) ||
        !found.format)
      return nullptr;
    return std::make_unique<PulseDevice>(connection, *found.name, found.format->first, found.format->second);
  }
};

}  // namespace

AudioHost& system_audio_host() {
  static PulseHost host;
  return host;
}

}  // namespace yx::os
