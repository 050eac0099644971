// Prints the dictation figures: transcription real-time factor (10 s of audio, a model of the tiny
// model's dimensions whose script caps decoding at 20 words), the capture callback's cost per
// 10 ms block, and model download throughput from a loopback HTTPS host.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "dictation/download.h"
#include "dictation/sample_pipeline.h"
#include "dictation/transcribe.h"
#include "support/fake_app.h"
#include "os/sha256.h"
#include "support/temp_dir.h"

using namespace yx::dictation;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void bench_transcription() {
  std::vector<float> audio(10 * 16000);
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = 0.2f * std::sin(2 * M_PI * 220.0 * i / 16000.0);
  const int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int threads : {all, 2}) {
    double best = 1e9;
    std::string text;
    for (int run = 0; run < 3; ++run) {
      const auto t0 = Clock::now();
      auto result = transcribe_with_threads(YX_BENCH_MODEL, audio, std::nullopt, threads);
      best = std::min(best, seconds_since(t0));
      if (!result) {
        std::printf("dictation: transcription failed: %s\n", result.error().c_str());
        return;
      }
      text = *result;
    }
    std::printf("dictation: transcribe 10 s, tiny-sized model, %d threads: %.3f s (real-time factor %.3f; %zu words)\n",
                threads, best, best / 10.0, static_cast<std::size_t>(std::count(text.begin(), text.end(), ' ') + 1));
  }
}

void bench_capture_callback() {
  auto buffer = std::make_shared<SampleBuffer>();
  InputLevel level;
  ConvertingCallback<std::int16_t> i16(CaptureSink(buffer, DownmixState(48000, 2), level));
  CaptureSink f32(buffer, DownmixState(44100, 2), level);
  std::vector<std::int16_t> block16(960);
  std::vector<float> block32(882);
  for (std::size_t i = 0; i < block16.size(); ++i) block16[i] = static_cast<std::int16_t>(1000 * std::sin(i * 0.05));
  for (std::size_t i = 0; i < block32.size(); ++i) block32[i] = 0.1f * std::sin(i * 0.05f);
  const int blocks = 12'000;  // 120 s of 10 ms blocks: up to the buffer's cap
  auto t0 = Clock::now();
  for (int b = 0; b < blocks; ++b) i16(block16);
  const double i16_ns = seconds_since(t0) * 1e9 / blocks;
  buffer->lock()->clear();
  t0 = Clock::now();
  for (int b = 0; b < blocks; ++b) capture_sink(f32, block32);
  const double f32_ns = seconds_since(t0) * 1e9 / blocks;
  std::printf("dictation: capture callback per 10 ms block: I16 48 kHz stereo %.0f ns, F32 44.1 kHz stereo %.0f ns\n",
              i16_ns, f32_ns);
}

void bench_download() {
  using yx::test::ChildProcess;
  using yx::test::FakeApp;
  using yx::test::TempDir;
  constexpr std::uint64_t size = 64ull * 1024 * 1024;
  TempDir certs, home;
  const std::string dir = YX_TEST_DIR;
  if (std::system((dir + "/make_test_ca.sh " + certs.path().string()).c_str()) != 0) return;
  ChildProcess host({"python3", dir + "/model_host.py", "--cert", (certs.path() / "server.pem").string(), "--key",
                     (certs.path() / "server.key").string(), "--size", std::to_string(size)});
  const std::string port = host.read_line();
  if (port.empty()) return;
  std::vector<std::byte> body(size);
  for (std::uint64_t i = 0; i < size; ++i) body[i] = static_cast<std::byte>((7 * i + 3) % 251);
  yx::os::Sha256 sha;
  sha.update(body);
  const std::string digest = digest_hex(sha.finish());
  std::array<SpeechModel, 1> catalogue{{{"tiny", "Tiny", "ggml-tiny.bin", digest, size}}};
  FakeApp app(home.path());
  const auto t0 = Clock::now();
  Downloads downloads;
  auto status = install_model_from(app, downloads, "tiny", catalogue,
                                   {"https://127.0.0.1:" + port + "/ok/resolve/main", certs.path() / "ca.pem"});
  const double s = seconds_since(t0);
  if (!status) {
    std::printf("dictation: download failed: %s\n", status.error().c_str());
    return;
  }
  std::printf("dictation: download of 64 MiB from a loopback HTTPS host (write, fsync, SHA-256): %.0f MiB/s\n",
              64 / s);
}

}  // namespace

int main() {
  bench_transcription();
  bench_capture_callback();
  bench_download();
}
