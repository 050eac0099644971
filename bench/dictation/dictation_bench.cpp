// Prints the dictation figures: transcription of 10 s of synthesised speech with a model of the tiny
// model's dimensions (whose script caps decoding at 20 words) on 1, 2, 4 and all threads, split into
// whisper.cpp's phases (model load, spectrogram, encoder pass, decoder step per token); the levers
// beside the program's settings in the same run (flash attention off, language detection on, the
// model loaded for each dictation instead of kept); the capture callback's cost per 10 ms block; and
// model download throughput from a loopback HTTPS host. The transcription figures are also printed
// as one JSON line.
#include <algorithm>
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

std::vector<float> speech() {
  std::vector<float> samples;
  if (FILE* f = std::fopen(YX_BENCH_SPEECH, "rb")) {
    std::int16_t block[4096];
    std::size_t n;
    while ((n = std::fread(block, sizeof block[0], 4096, f)) > 0)
      for (std::size_t i = 0; i < n; ++i) samples.push_back(block[i] / 32768.0f);
    std::fclose(f);
  }
  return samples;
}

// The median run of five of each setting by total time. The settings take turns run by run, so
// that a busy spell of the machine weighs on all of them alike.
yx::Result<std::vector<TranscriptionTimings>> median_runs(const std::vector<float>& audio,
                                                          const std::vector<TranscribeSettings>& settings) {
  std::vector<std::vector<TranscriptionTimings>> runs(settings.size());
  for (int run = 0; run < 5; ++run) {
    for (std::size_t i = 0; i < settings.size(); ++i) {
      auto t = measure_transcription(YX_BENCH_MODEL, audio, std::nullopt, settings[i]);
      if (!t) return std::move(t).take_failure();
      runs[i].push_back(*t);
    }
  }
  std::vector<TranscriptionTimings> medians;
  for (auto& r : runs) {
    std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.total_ms < b.total_ms; });
    medians.push_back(r[r.size() / 2]);
  }
  return medians;
}

std::string json_of(const TranscriptionTimings& t) {
  char text[256];
  std::snprintf(text, sizeof text,
                "{\"load_ms\": %.1f, \"mel_ms\": %.1f, \"encode_ms_per_run\": %.1f, \"decode_ms_per_token\": %.2f, "
                "\"total_ms\": %.1f, \"tokens\": %d}",
                t.load_ms, t.mel_ms, t.encode_ms_per_run, t.decode_ms_per_token, t.total_ms, t.tokens);
  return text;
}

void bench_transcription() {
  const std::vector<float> audio = speech();
  if (audio.size() != 10 * 16000) {
    std::printf("dictation: the synthesised speech is missing (%zu samples)\n", audio.size());
    return;
  }
  const int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::string json = "{\"threads\": {";
  std::fflush(stdout);
  std::printf("dictation: 10 s of speech, tiny-sized model, the program's settings (median of 5 runs, all settings taking turns)\n");
  std::printf("  %-8s %9s %9s %14s %15s %10s %8s\n", "threads", "load", "mel", "encode/run", "decode/token", "total",
              "RTF");
  // The program transcribes on transcription_threads() of the machine (half its processors): the
  // levers are measured there, where a busy machine leaves them room, rather than on all threads.
  const int program_threads = transcription_threads(std::thread::hardware_concurrency());
  std::vector<int> counts = {1, 2, 4, all, program_threads};
  std::sort(counts.begin(), counts.end());
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  std::vector<TranscribeSettings> settings;
  for (int threads : counts) settings.push_back({threads});
  // Each lever undone alone, beside the program's settings.
  const char* lever_names[] = {"flash attention off", "language detected (English-only model)"};
  settings.push_back({program_threads, false, true});
  settings.push_back({program_threads, true, false});
  auto medians = median_runs(audio, settings);
  if (!medians) {
    std::printf("dictation: transcription failed: %s\n", medians.error().c_str());
    return;
  }
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const auto& t = (*medians)[i];
    std::printf("  %-8d %6.1f ms %6.1f ms %11.1f ms %12.2f ms %7.0f ms %8.3f%s\n", counts[i], t.load_ms, t.mel_ms,
                t.encode_ms_per_run, t.decode_ms_per_token, t.total_ms, t.total_ms / 10000.0,
                counts[i] == program_threads ? "  (the program's)" : "");
    json += (i == 0 ? "\"" : ", \"") + std::to_string(counts[i]) + "\": " + json_of(t);
  }
  json += "}, \"levers\": {";
  const auto& program =
      (*medians)[std::find(counts.begin(), counts.end(), program_threads) - counts.begin()];
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& t = (*medians)[counts.size() + i];
    std::printf("  %-40s total %7.0f ms beside %.0f ms on %d threads (encode/run %.1f ms, decode/token %.2f ms)%s\n",
                lever_names[i], t.total_ms, program.total_ms, program_threads, t.encode_ms_per_run, t.decode_ms_per_token,
                t.text == program.text ? ", same transcript" : ", DIFFERENT transcript");
    json += std::string(i == 0 ? "\"" : ", \"") + lever_names[i] + "\": " + json_of(t);
  }
  const std::string text_of_program = program.text;

  // The second of two dictations in a row: the model kept, or loaded again.
  LoadedModels kept;
  (void)transcribe(kept, YX_BENCH_MODEL, audio, std::nullopt);
  auto t0 = Clock::now();
  auto again = transcribe(kept, YX_BENCH_MODEL, audio, std::nullopt);
  const double kept_ms = seconds_since(t0) * 1000;
  t0 = Clock::now();
  auto fresh = transcribe(YX_BENCH_MODEL, audio, std::nullopt);
  const double fresh_ms = seconds_since(t0) * 1000;
  if (again && fresh)
    std::printf("  second dictation in a row: model kept %.0f ms, loaded again %.0f ms\n", kept_ms, fresh_ms);
  std::printf("  transcript: \"%s\"\n", text_of_program.c_str());
  json += "}, \"second_dictation_ms\": {\"kept\": " + std::to_string(kept_ms) +
          ", \"loaded\": " + std::to_string(fresh_ms) + "}}";
  std::printf("%s\n", json.c_str());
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
