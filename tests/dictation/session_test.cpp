// The dictation commands over a stand-in audio layer: the paths a real device cannot be made to
// take on demand (formats, failures, stalls, stream errors, poisoning).
#include "dictation/session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "dictation/dictation.h"
#include "fake_audio_host.h"
#include "support/fake_app.h"
#include "support/temp_dir.h"

namespace yx::dictation {
namespace {

using test::FakeApp;
using testing::FakeHost;
using test::TempDir;

// Interleaved 48 kHz stereo of a 300 Hz sine. The integer division i / 2 gives both channels of a
// frame the same value, so averaging the channels leaves the amplitude as it was.
std::vector<float> stereo_tone(double seconds, float amplitude) {
  std::vector<float> pcm(static_cast<std::size_t>(seconds * 48000) * 2);
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = amplitude * std::sin(2 * M_PI * 300.0 * (i / 2) / 48000.0);
  return pcm;
}

// Each test gets its own home folder with a small generated model installed, and a service built
// over the fake host that the test configures.
class DictationSession : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dir = home_.path() / "whisper-models";
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::filesystem::path(YX_TEST_MODELS) / "hello.bin", dir / "ggml-tiny.bin");
  }
  void TearDown() override {
    // A test that leaves early at a failed ASSERT may still be recording. The pointer is null
    // until on() has been called.
    if (dictation_) dictation_->cancel();
  }

  // The dictation service over `host`: a fresh one when the host changes, else the current one.
  Dictation& on(FakeHost& host) {
    // Hosts are told apart by address. For the same host the service is kept along with its state,
    // which is how a second start can meet the recording begun by the first.
    if (!dictation_ || host_ != &host) {
      dictation_ = std::make_unique<Dictation>(host);
      host_ = &host;
    }
    return *dictation_;
  }
  // Valid only after on() has built a service; before that the pointer is null.
  Dictation& current() { return *dictation_; }

  // Runs a whole recording and returns the answer of stop, or the failure of start if it never
  // began. The length is wall-clock time in which the fake's thread delivers the feed, not the
  // length of the audio.
  Result<DictationResult> record(FakeHost& host, std::chrono::milliseconds length) {
    auto started = on(host).start(app_, std::nullopt);
    if (!started) return std::move(started).take_failure();
    std::this_thread::sleep_for(length);
    return current().stop(app_);
  }

  // The order matters: app_ is built from the path of home_, and since members are destroyed in
  // reverse, the folder outlives the app and the service.
  TempDir home_;
  FakeApp app_{home_.path()};
  std::unique_ptr<Dictation> dictation_;
  // Not owned: the tests keep their hosts as locals, and this only remembers which one the current
  // service was built over.
  FakeHost* host_ = nullptr;
};

TEST_F(DictationSession, RecordsAndTranscribes) {
  FakeHost host;
  host.feed = stereo_tone(1.0, 0.5f);
  ASSERT_TRUE(on(host).start(app_, std::nullopt).ok());
  EXPECT_TRUE(current().input_level().recording());
  // A second start is refused and must leave the first recording intact, as the full transcript
  // and duration below confirm.
  auto again = on(host).start(app_, std::nullopt);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "ALREADY_RECORDING");
  // The fake stream feeds its blocks from its own thread: wait until all of them arrived rather
  // than a fixed time, which a loaded machine may overrun.
  float loudest = 0;
  // Polls about once a millisecond, at most 1000 times, and keeps the loudest level, since the
  // level follows the latest block and may change between reads.
  for (int i = 0; i < 1000 && !host.fed_all; ++i) {
    loudest = std::max(loudest, current().input_level().load());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The loop may end before it has read the level of the last blocks, so it is read once more.
  loudest = std::max(loudest, current().input_level().load());
  // On the 60 dB scale -9 dB gives (60 - 9) / 60 = 0.85, a little above the bound.
  EXPECT_GT(loudest, 0.8f);  // a 0.5 sine is about -9 dBFS
  auto result = current().stop(app_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->text, "hello world");
  // The duration follows from the stored samples, not from the clock: 16,000 at 16 kHz are 1000
  // ms, however long the wait above took.
  EXPECT_EQ(result->duration_ms, 1000u);  // all 48,000 frames -> 16,000 samples
  EXPECT_FALSE(current().input_level().recording());
  EXPECT_EQ(current().input_level().load(), 0.0f);
  EXPECT_EQ(current().stop(app_).error(), "NOT_RECORDING");
}

// Each case breaks one thing in a host that otherwise works, so the expected text names the step
// that failed: finding the device, reading its config, opening the stream or starting it.
TEST_F(DictationSession, StartFailuresLeaveNoRecording) {
  struct Case {
    std::function<void(FakeHost&)> setup;
    std::string text;
  } cases[] = {
      {[](FakeHost& h) { h.has_device = false; }, "NO_DEVICE"},
      {[](FakeHost& h) { h.config = fail("Device does not support input"); },
       "no usable input config: Device does not support input"},
      {[](FakeHost& h) { h.config = os::InputConfig{2, 48000, os::SampleFormat::F64, "F64"}; },
       "unsupported sample format F64"},
      {[](FakeHost& h) { h.config = os::InputConfig{1, 0, os::SampleFormat::F32, "F32"}; },
       "no usable input config: the device reports a sample rate of 0"},
      {[](FakeHost& h) { h.config = os::InputConfig{0, 48000, os::SampleFormat::F32, "F32"}; },
       "no usable input config: the device reports 0 channels"},
      {[](FakeHost& h) { h.build = fail("Invalid input or argument."); },
       "could not open the microphone: Invalid input or argument."},
      {[](FakeHost& h) { h.start = fail("Permission denied. Grant the required access and retry."); },
       "could not start the microphone: Permission denied. Grant the required access and retry."},
  };
  for (const auto& c : cases) {
    FakeHost host;
    c.setup(host);
    auto started = on(host).start(app_, std::nullopt);
    ASSERT_FALSE(started.ok()) << c.text;
    EXPECT_EQ(started.error(), c.text);
    EXPECT_FALSE(current().input_level().recording());
    // Stop must find nothing to end, which shows that the failed start left no half-made recording
    // behind.
    EXPECT_EQ(current().stop(app_).error(), "NOT_RECORDING");
  }
  // Availability takes both a device and a readable input config; lacking either one is enough for
  // a no. Nothing is recorded to find out.
  FakeHost none;
  none.has_device = false;
  EXPECT_FALSE(Dictation(none).available());
  FakeHost no_config;
  no_config.config = fail("Device does not support input");
  EXPECT_FALSE(Dictation(no_config).available());
  FakeHost fine;
  EXPECT_TRUE(Dictation(fine).available());
}

TEST_F(DictationSession, NoModelIsCheckedFirst) {
  // Undoes what SetUp installed. The host is left in working order, so the refusal can come only
  // from the missing model.
  std::filesystem::remove(home_.path() / "whisper-models" / "ggml-tiny.bin");
  FakeHost host;
  EXPECT_EQ(on(host).start(app_, std::nullopt).error(), "NO_MODEL");
}

TEST_F(DictationSession, SpeechChecksBeforeTranscribing) {
  // Long enough but too faint: the tone lasts a second, and its peak of 0.0099 is what gets it
  // refused.
  FakeHost quiet;
  quiet.feed = stereo_tone(1.0, 0.0099f);
  EXPECT_EQ(record(quiet, std::chrono::milliseconds(300)).error(), "NO_SPEECH");
  // Loud enough but too short: the same 0.5 amplitude passes in the last case with a full second
  // of audio.
  FakeHost brief;
  brief.feed = stereo_tone(0.29, 0.5f);
  EXPECT_EQ(record(brief, std::chrono::milliseconds(300)).error(), "NO_SPEECH");
  // With too little audio and a stream error, the error is the answer instead of NO_SPEECH,
  // because it explains why the audio is short.
  FakeHost failing;
  failing.feed = stereo_tone(0.05, 0.5f);
  failing.stream_error = "The requested audio device is not available. It may have been disconnected.";
  EXPECT_EQ(record(failing, std::chrono::milliseconds(300)).error(), *failing.stream_error);
  FakeHost late_error;  // enough audio: the error is ignored
  late_error.feed = stereo_tone(1.0, 0.5f);
  late_error.stream_error = "A buffer underrun or overrun occurred.";
  auto result = record(late_error, std::chrono::milliseconds(400));
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->text, "hello world");
}

TEST_F(DictationSession, ModelRemovedDuringTheRecording) {
  FakeHost host;
  host.feed = stereo_tone(0.5, 0.5f);
  ASSERT_TRUE(on(host).start(app_, std::nullopt).ok());
  // The model was there when start looked for it, so only a second look at stop can notice that it
  // is gone.
  std::filesystem::remove(home_.path() / "whisper-models" / "ggml-tiny.bin");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(current().stop(app_).error(), "NO_MODEL");
  // The stop that failed still ended the recording, so there is nothing left to retry.
  EXPECT_EQ(current().stop(app_).error(), "NOT_RECORDING");
}

TEST_F(DictationSession, MicrophoneThatDoesNotStartInTime) {
  FakeHost host;
  // The stall outlasts the time start is willing to wait: start has to give up by itself before
  // 5.5 seconds, while the host is still stuck until 5.6.
  host.stall = std::chrono::milliseconds(5600);
  const auto t0 = std::chrono::steady_clock::now();
  auto started = on(host).start(app_, std::nullopt);
  const auto waited = std::chrono::steady_clock::now() - t0;
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(), "the microphone did not start in time");
  EXPECT_LT(waited, std::chrono::milliseconds(5500));
  EXPECT_EQ(current().stop(app_).error(), "NOT_RECORDING");
  // The host is a local of this test, so the wait lets the stalled thread get past it before the
  // host goes away.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the late thread ends by itself
}

TEST_F(DictationSession, CancelDiscardsAndPoisonStopsStartAndStop) {
  FakeHost host;
  host.feed = stereo_tone(1.0, 0.5f);
  on(host).cancel();  // nothing to cancel
  ASSERT_TRUE(on(host).start(app_, std::nullopt).ok());
  current().cancel();
  EXPECT_FALSE(current().input_level().recording());
  EXPECT_EQ(current().stop(app_).error(), "NOT_RECORDING");

  // Poisoning is for good, so it comes last in this process.
  ASSERT_TRUE(on(host).start(app_, std::nullopt).ok());
  try {
    // The exception leaves the block while the guard is held, and the guard's destruction during
    // unwinding poisons the state with a recording still in it.
    auto held = current().session().lock();
    throw std::runtime_error("fault while holding the state");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(on(host).start(app_, std::nullopt).error(), "dictation state is poisoned");
  EXPECT_EQ(current().stop(app_).error(), "dictation state is poisoned");
  EXPECT_TRUE(current().input_level().recording());  // a refused stop changes nothing
  current().cancel();            // cancel still ends the recording
  EXPECT_FALSE(current().input_level().recording());
  // A poisoned lock can still be taken to look inside; the empty optional shows that cancel
  // removed the recording itself and did not merely clear the flag.
  EXPECT_FALSE(current().session().lock()->has_value());
}

}  // namespace
}  // namespace yx::dictation
