// Dictation: one recording at a time from the default microphone, on-device transcription with
// whisper.cpp, and the catalogue of speech models with their download.
//
// A `Dictation` holds the state of all of it: the recording, the input level and the installs that
// run now. The program creates one at start-up and keeps it until the process ends; its methods are
// the bodies of the dictation commands. Failures are single texts; the codes "NO_SPEECH",
// "NO_MODEL", "NO_DEVICE", "ALREADY_RECORDING" and "NOT_RECORDING" are whole texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "dictation/capture.h"
#include "dictation/catalogue.h"
#include "dictation/dictation_types.h"
#include "dictation/download.h"
#include "dictation/level.h"
#include "dictation/poison_lock.h"
#include "dictation/transcribe.h"
#include "os/audio_capture.h"
#include "platform/app_handle.h"

namespace yx::dictation {

class Dictation {
 public:
  // Records from `audio`'s default input device and downloads models from `models`; the models it
  // knows are `catalogue`'s rows, whose storage must outlive it.
  explicit Dictation(os::AudioHost& audio, ModelSource models = default_model_source(),
                     Catalogue catalogue = kModelCatalogue);
  // Ends a recording that still runs (its capture thread is joined).
  ~Dictation();
  Dictation(const Dictation&) = delete;
  Dictation& operator=(const Dictation&) = delete;

  // dictation_start: starts recording the default microphone (mixed down to 16 kHz mono).
  // `language` is handed to the transcription at stop (none: detect). Blocks up to 5 s while the
  // microphone opens; on success the recording flag is on and the level starts at 0.
  // Errors: "NO_MODEL" (checked first), "dictation state is poisoned", "ALREADY_RECORDING",
  // "NO_DEVICE", "no usable input config: {}", "unsupported sample format {}",
  // "could not open the microphone: {}", "could not start the microphone: {}",
  // "the microphone did not start in time", or the I/O error text of a failed thread start.
  Status start(platform::AppHandle& app, std::optional<std::string> language);

  // dictation_stop: ends the recording and transcribes it with the most accurate installed model,
  // which stays loaded for a while for the next dictation (LoadedModels).
  // Errors: "dictation state is poisoned", "NOT_RECORDING", the stream's own error text (when
  // fewer than 4,800 samples arrived), "NO_SPEECH" (under 0.3 s, peak below 0.01 or empty
  // transcript), "NO_MODEL", or a transcription text ("could not load the model: {}", ...).
  Result<DictationResult> stop(platform::AppHandle& app);

  // dictation_cancel: ends the recording, if any, and discards it. Never fails, also on a
  // poisoned state.
  void cancel();

  // dictation_available: true when a default input device with a usable input configuration
  // exists. Never fails.
  bool available();

  // dictation_models: the three catalogue models in order, each marked installed when its file is
  // in the models folder (created when missing). Never fails: an unavailable folder lists nothing
  // as installed.
  Result<std::vector<ModelEntry>> models(const platform::AppHandle& app);

  // dictation_install_model: downloads, verifies (exact size and SHA-256) and installs one
  // catalogue model, emitting "vl://dictation-download" progress. May take minutes; blocks the
  // calling thread meanwhile (never call it from a worker of the pool).
  // Errors: "unknown model {id}", "this model is already downloading", the models folder's text,
  // "could not start the download: {}", "could not reach the model host: {}",
  // "model download failed: HTTP {code} {reason}", "the download did not match the expected size ...",
  // "could not write to the models folder: {}", "the download was interrupted: {}",
  // "could not write the model: {}", "could not flush the model to disk: {}",
  // "the downloaded model failed its integrity check", "could not finish installing the model: {}".
  // The partial file is removed on every failure.
  Status install_model(platform::AppHandle& app, std::string_view id);

  // dictation_level: the microphone's input level from 0 to 1 while a recording runs; 0 otherwise.
  float level() const { return level_.current(); }

  // The recording flag and level the capture writes (for tests and diagnostics).
  InputLevel& input_level() { return level_; }

  // The recording; none while idle. Exposed so that tests can hold it (and poison it).
  Poisonable<std::optional<DictationSession>>& session() { return session_; }

 private:
  os::AudioHost& audio_;
  ModelSource models_;
  Catalogue catalogue_;
  Poisonable<std::optional<DictationSession>> session_;
  InputLevel level_;
  Downloads downloads_;
  LoadedModels loaded_models_;
};

}  // namespace yx::dictation
