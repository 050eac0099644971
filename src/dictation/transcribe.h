// Speech to text with whisper.cpp, on the processor, one whole recording per call.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "common/result.h"

namespace yx::dictation {

class LoadedModels;

// Loads the model at `model_path` (or takes it from `models`, see LoadedModels), runs all `samples`
// (16 kHz mono floats) through whisper.cpp with greedy decoding and answers the joined segment
// texts, cleaned by clean_transcript (possibly empty). `language` is a code such as "en"; none lets
// whisper.cpp detect it, except with a model that knows English only, which gets "en" (detection
// would cost an encoder pass and could answer nothing else).
//
// The file passes check_model_file before the loader sees it. Errors:
//   "the model path is not valid UTF-8"
//   "could not load the model: {}"  (the check's text, or "Failed to create a new whisper context.")
//   "could not start the model: Failed to create a new whisper context."
//   "transcription failed: Input sample buffer was empty."
//   "transcription failed: {}"  (the library's result, described)
//   "transcription failed: the language code contains a NUL character"
//   "transcription produced unreadable text: Whisper returned a null pointer."
Result<std::string> transcribe(LoadedModels& models, const std::filesystem::path& model_path,
                               std::span<const float> samples, const std::optional<std::string>& language);

// The same without keeping anything: the model is loaded for this call and freed before it answers.
Result<std::string> transcribe(const std::filesystem::path& model_path, std::span<const float> samples,
                               const std::optional<std::string>& language);

// How a transcription runs, for measurements that set one part apart. The defaults are the
// program's: `transcribe` uses them with transcription_threads().
struct TranscribeSettings {
  int threads = 0;                        // 0: transcription_threads() of this machine
  bool flash_attention = true;            // whisper.cpp's default: faster attention, same text
  bool english_model_skips_detection = true;  // an English-only model gets "en" when none is given
};

// One transcription's phases as whisper.cpp times them, and its wall-clock times.
struct TranscriptionTimings {
  double load_ms = 0;              // model file read and weights built, state created
  double mel_ms = 0;               // the spectrogram of all samples
  double encode_ms_per_run = 0;    // one encoder pass (language detection runs one more)
  double decode_ms_per_token = 0;  // one decoder step of greedy decoding
  double total_ms = 0;             // the whole run after loading, spectrogram included
  int tokens = 0;                  // tokens of the segments (special tokens included)
  std::string text;                // the clean transcript
};

// Loads the model afresh and transcribes `samples` once with `settings`, reporting the phases (for
// measurements). Errors as for `transcribe`.
Result<TranscriptionTimings> measure_transcription(const std::filesystem::path& model_path,
                                                   std::span<const float> samples,
                                                   const std::optional<std::string>& language,
                                                   const TranscribeSettings& settings);

// Threads for whisper.cpp given the logical processor count: half of it, at least 1, at most 8;
// 2 when the count is unknown (0).
int transcription_threads(unsigned processors);

// The model of the last transcription, kept loaded: loading reads the whole file and builds the
// weights (a tenth of a second for the smallest model), which a dictation soon after another need
// not repeat. One model is kept at a time, with its whisper.cpp state; it is used again while its
// file is unchanged (same size and modification time) and released after `keep` without use, so
// an idle program holds no model. A transcription running while another uses the kept model loads
// its own copy. Thread-safe. The destructor releases the model and waits for the release timer.
class LoadedModels {
 public:
  static constexpr std::chrono::seconds kKeep{180};

  explicit LoadedModels(std::chrono::milliseconds keep = kKeep);
  ~LoadedModels();
  LoadedModels(const LoadedModels&) = delete;
  LoadedModels& operator=(const LoadedModels&) = delete;

  // Whether a model is kept now (for tests and diagnostics).
  bool holds_model();

  struct Model;  // a whisper.cpp context and its state, with the identity of their file
  struct ModelFree {
    void operator()(Model* model) const;
  };
  using ModelPtr = std::unique_ptr<Model, ModelFree>;

  // The kept model when it was loaded from `path` and its file is unchanged (taken out: the caller
  // uses it alone); none otherwise.
  ModelPtr take(const std::filesystem::path& path);
  // Keeps `model` for the next call (dropping any other kept model) and restarts the timer.
  void keep(ModelPtr model);

 private:
  void release_when_unused();

  const std::chrono::milliseconds keep_for_;
  std::mutex mutex_;
  std::condition_variable changed_;
  ModelPtr kept_;
  std::chrono::steady_clock::time_point release_at_;
  bool stopping_ = false;
  std::thread releaser_;  // started with the first kept model
};

}  // namespace yx::dictation
