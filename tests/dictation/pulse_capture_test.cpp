// Capture from a real PulseAudio daemon that the test starts in a private runtime folder: a null
// sink whose monitor is the default source, with espeak-ng speech played into the sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "support/child_process.h"
#include "dictation/capture.h"
#include "dictation/dictation.h"
#include "support/fake_app.h"
#include "support/temp_dir.h"

namespace yx::dictation {
namespace {

using test::ChildProcess;
using test::FakeApp;
using test::TempDir;

// Runs a shell command with its output discarded. The result is the status from std::system, so
// callers compare it with 0 only and don't read it as an exit code.
int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// One daemon and one speech file serve the whole suite, while each test gets its own home folder
// and Dictation. A test that changes the default source or the environment must put it back,
// because both outlive it.
class PulseCapture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    runtime_ = new TempDir;
    const std::string dir = runtime_->path().string();
    // Set before the daemon is started, since child processes inherit the environment. The same
    // variables lead pactl, paplay and the capture code in this process to the private daemon
    // instead of the user's own.
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    server_ = "unix:" + dir + "/pulse/native";
    setenv("PULSE_SERVER", server_.c_str(), 1);
    // Running in the foreground keeps the daemon a direct child that ends with daemon_. With -n it
    // loads no default script, so the two modules named here are all it starts with.
    daemon_ = new ChildProcess({"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=no",
                                "--log-level=error", "-L", "module-native-protocol-unix", "-L",
                                "module-null-sink sink_name=yxsink"});
    ASSERT_TRUE(daemon_->started());
    bool up = false;
    // A started process does not yet accept clients, so it is polled: up to 100 tries 50 ms apart,
    // about five seconds plus the time pactl itself takes.
    for (int i = 0; i < 100 && !up; ++i) {
      up = run("pactl info") == 0;
      if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(up) << "the test's PulseAudio daemon did not come up";
    ASSERT_EQ(run("pactl set-default-source yxsink.monitor"), 0);
    speech_ = dir + "/speech.wav";
    ASSERT_EQ(run("espeak-ng -w " + speech_ + " 'hello there, this is a dictation test'"), 0);
  }
  static void TearDownTestSuite() {
    // The daemon goes first because its socket lies in the runtime folder.
    delete daemon_;
    delete runtime_;
  }

  // The test model takes the file name of the "tiny" catalogue row, which is how the dictation
  // finds it as installed.
  void SetUp() override {
    auto dir = home_.path() / "whisper-models";
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::filesystem::path(YX_TEST_MODELS) / "hello.bin", dir / "ggml-tiny.bin");
  }
  // Ends a recording that a failed assertion left running; after a completed stop it has nothing
  // to end.
  void TearDown() override { dictation_.cancel(); }

  // Plays the speech into the sink, then lets a second of silence follow: the null sink renders
  // in large blocks, so its monitor delivers the end of a sound well after paplay has returned.
  static void play_speech(const std::string& sink = "yxsink") {
    // A failing ASSERT here leaves only this helper; the calling test goes on and is marked as
    // failed.
    ASSERT_EQ(run("paplay --device=" + sink + " " + speech_), 0);
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }

  // The speech's length in 16 kHz samples (espeak-ng writes 22,050 Hz 16-bit mono WAV).
  static double speech_samples() {
    // Takes off the 44 header bytes, halves for 16-bit samples and rescales the rate. A file of
    // 88,244 bytes holds 44,100 samples, which is two seconds or 32,000 samples at 16 kHz.
    return static_cast<double>(std::filesystem::file_size(speech_) - 44) / 2 / 22050 * 16000;
  }

  TempDir home_;
  FakeApp app_{home_.path()};
  Dictation dictation_{os::system_audio_host()};
  static TempDir* runtime_;
  static ChildProcess* daemon_;
  static std::string server_;
  static std::string speech_;
};

TempDir* PulseCapture::runtime_ = nullptr;
ChildProcess* PulseCapture::daemon_ = nullptr;
std::string PulseCapture::server_;
std::string PulseCapture::speech_;

TEST_F(PulseCapture, CapturesSpeechAt16kHzMono) {
  auto buffer = std::make_shared<SampleBuffer>();
  auto slot = std::make_shared<StreamErrorSlot>();
  // Taken before the capture starts, so the measured time covers all of it and can serve as an
  // upper limit for the number of samples.
  const auto t0 = std::chrono::steady_clock::now();
  InputLevel level;
  auto capture = start_capture_thread(os::system_audio_host(), buffer, slot, level);
  ASSERT_TRUE(capture.ok()) << capture.error();
  float loudest = 0.0f;
  std::atomic<bool> playing{true};
  // The level is polled while the sound plays, since it shows only the current moment. The meter
  // thread alone writes loudest, and the test reads it after the join, so it needs no lock.
  std::thread meter([&] {
    while (playing) {
      loudest = std::max(loudest, level.load());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  play_speech();
  playing = false;
  meter.join();
  // The sender and the thread are moved in, but buffer and slot are shared pointers that are
  // copied, which lets the test look into the buffer afterwards.
  auto audio = stop_capture({std::move(capture->stop_sender), "en", std::move(capture->capture_thread), buffer, slot});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  EXPECT_EQ(audio.stream_error, std::nullopt);
  EXPECT_EQ(audio.language, "en");
  EXPECT_TRUE(buffer->lock()->empty());  // moved out, not copied
  // At most 16,000 samples per second of wall time, and at least the whole speech.
  EXPECT_GT(audio.samples.size(), speech_samples()) << seconds;
  // The 2 % allows for drift between the sound clock and the steady clock.
  EXPECT_LT(audio.samples.size(), seconds * 16000 * 1.02) << seconds;
  float peak = 0.0f;
  for (float x : audio.samples) peak = std::max(peak, std::fabs(x));
  EXPECT_GT(peak, 0.05f);
  EXPECT_LE(peak, 1.0f);
  EXPECT_GT(loudest, 0.3f);
}

TEST_F(PulseCapture, DictationFromStartToTranscript) {
  EXPECT_TRUE(dictation_.available());
  ASSERT_TRUE(dictation_.start(app_, std::nullopt).ok());
  EXPECT_TRUE(dictation_.input_level().recording());
  // The refused start must leave the running recording alone: the stop further down still returns
  // its transcript.
  auto again = dictation_.start(app_, std::nullopt);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "ALREADY_RECORDING");
  const auto t0 = std::chrono::steady_clock::now();
  play_speech();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  auto result = dictation_.stop(app_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->text, "hello world");  // what the generated model always says
  // At 16 kHz a millisecond is 16 samples, so dividing by 16 turns the speech's length into
  // milliseconds: 32,000 samples are 2,000 ms.
  EXPECT_GT(result->duration_ms, static_cast<std::uint64_t>(speech_samples() / 16));
  EXPECT_LT(result->duration_ms, static_cast<std::uint64_t>(ms * 1.02));
  EXPECT_FALSE(dictation_.input_level().recording());
  EXPECT_EQ(dictation_.stop(app_).error(), "NOT_RECORDING");
}

TEST_F(PulseCapture, SilenceAndShortRecordingsAreNoSpeech) {
  ASSERT_TRUE(dictation_.start(app_, std::nullopt).ok());
  std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the null sink plays silence
  EXPECT_EQ(dictation_.stop(app_).error(), "NO_SPEECH");
  // Stopped right after the start, so there is hardly any audio. The same Dictation also has to
  // accept a new start after the first recording ended in an error.
  ASSERT_TRUE(dictation_.start(app_, std::nullopt).ok());
  EXPECT_EQ(dictation_.stop(app_).error(), "NO_SPEECH");
}

TEST_F(PulseCapture, FloatDeviceAt48kHzMono) {
  // A second sink with its own format makes the capture take float samples at 48 kHz. It stays
  // loaded afterwards; only the default source is put back.
  ASSERT_EQ(run("pactl load-module module-null-sink sink_name=yxfloat format=float32le rate=48000 channels=1"), 0);
  ASSERT_EQ(run("pactl set-default-source yxfloat.monitor"), 0);
  ASSERT_TRUE(dictation_.start(app_, std::nullopt).ok());
  play_speech("yxfloat");
  auto result = dictation_.stop(app_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->text, "hello world");
  ASSERT_EQ(run("pactl set-default-source yxsink.monitor"), 0);
}

TEST_F(PulseCapture, FormatTheCaptureDoesNotTake) {
  ASSERT_EQ(run("pactl load-module module-null-sink sink_name=yxalaw format=alaw rate=8000 channels=1"), 0);
  ASSERT_EQ(run("pactl set-default-source yxalaw.monitor"), 0);
  auto started = dictation_.start(app_, std::nullopt);
  // Put back before the result is checked, so a failed assertion can't leave the later tests with
  // a source they can't record from.
  ASSERT_EQ(run("pactl set-default-source yxsink.monitor"), 0);
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(), "unsupported sample format aLaw");
  // A refused start must not leave the level marked as recording.
  EXPECT_FALSE(dictation_.input_level().recording());
}

TEST_F(PulseCapture, NoSoundServerMeansNoDevice) {
  // The daemon keeps running; only the address changes, to a socket that nobody serves. The
  // variable belongs to the whole process, so it is restored before the first assertion that could
  // leave the test.
  setenv("PULSE_SERVER", ("unix:" + runtime_->path().string() + "/nothing-here").c_str(), 1);
  EXPECT_FALSE(dictation_.available());
  auto started = dictation_.start(app_, std::nullopt);
  setenv("PULSE_SERVER", server_.c_str(), 1);
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(), "NO_DEVICE");
  EXPECT_EQ(dictation_.stop(app_).error(), "NOT_RECORDING");
}

}  // namespace
}  // namespace yx::dictation
