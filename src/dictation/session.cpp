// The recording: start, stop with transcription, cancel, and the microphone check.
#include "dictation/session.h"

#include <cmath>

#include "dictation/dictation.h"
#include "dictation/transcribe.h"

namespace yx::dictation {

Dictation::Dictation(os::AudioHost& audio, ModelSource models, Catalogue catalogue)
    : audio_(audio), models_(std::move(models)), catalogue_(catalogue) {}

// Ends a running recording while the members still exist; the capture was given a reference to
// level_.
Dictation::~Dictation() { cancel(); }

Status Dictation::start(platform::AppHandle& app, std::optional<std::string> language) {
  if (!find_installed_model(app, catalogue_)) return fail("NO_MODEL");
  auto state = session_.lock();
  if (state.poisoned()) return fail("dictation state is poisoned");
  // The lock is held from this test until the session is stored, so two concurrent starts cannot
  // both open the microphone.
  if (state->has_value()) return fail("ALREADY_RECORDING");
  auto buffer = std::make_shared<SampleBuffer>();
  // Room for 4 s at 16 kHz, so the first appends need no reallocation; longer recordings grow the
  // vector.
  buffer->lock()->reserve(64'000);
  auto slot = std::make_shared<StreamErrorSlot>();
  // Reset the level before the stream starts: its first blocks may arrive before this returns.
  level_.store(0.0f);
  auto capture = start_capture_thread(audio_, buffer, slot, level_);
  if (!capture) return std::move(capture).take_failure();
  // Set only once the capture runs, so a failed start leaves the flag untouched.
  level_.set_recording(true);
  *state = DictationSession{std::move(capture->stop_sender), std::move(language), std::move(capture->capture_thread),
                            std::move(buffer), std::move(slot)};
  return {};
}

Result<DictationResult> transcribe_recording(platform::AppHandle& app, LoadedModels& models, CapturedAudio audio,
                                             Catalogue catalogue) {
  const std::size_t n = audio.samples.size();
  // A stream error matters only when too little was captured; with 4,800 samples or more, what
  // arrived before it is still transcribed.
  if (audio.stream_error && n < kMinSpeechSamples) return fail(*audio.stream_error);
  if (n < kMinSpeechSamples) return fail("NO_SPEECH");
  float peak = 0.0f;
  for (float x : audio.samples)
    if (!std::isnan(x)) peak = std::max(peak, std::fabs(x));
  if (peak < kMinSpeechPeak) return fail("NO_SPEECH");
  // Multiplying first keeps the milliseconds: 4,800 samples give 300.
  const std::uint64_t duration_ms = static_cast<std::uint64_t>(n) * 1000 / 16000;
  // Looked up again although start() did so, because the installed models may have changed during
  // the recording.
  auto model = find_installed_model(app, catalogue);
  if (!model) return fail("NO_MODEL");
  auto text = transcribe(models, *model, audio.samples, audio.language);
  if (!text) return std::move(text).take_failure();
  if (text->empty()) return fail("NO_SPEECH");
  return DictationResult{std::move(*text), duration_ms};
}

bool Dictation::available() {
  try {
    auto device = audio_.default_input_device();
    return device && device->default_input_config().ok();
  } catch (...) {
    return false;
  }
}

Result<DictationResult> Dictation::stop(platform::AppHandle& app) {
  // The session is taken out under the lock and stopped outside it, so the slow transcription does
  // not block start() or cancel(). A second stop() finds nothing and answers NOT_RECORDING.
  std::optional<DictationSession> session;
  {
    auto state = session_.lock();
    if (state.poisoned()) return fail("dictation state is poisoned");
    level_.set_recording(false);
    level_.store(0.0f);
    // Exchanged, not just moved: a moved-from optional still holds a value, and the next start()
    // would answer ALREADY_RECORDING.
    session = std::exchange(*state, std::nullopt);
  }
  if (!session) return fail("NOT_RECORDING");
  return transcribe_recording(app, loaded_models_, stop_capture(std::move(*session)), catalogue_);
}

// Unlike stop(), this does not ask whether the state is poisoned, so a recording can still be
// ended then.
void Dictation::cancel() {
  level_.set_recording(false);
  level_.store(0.0f);
  std::optional<DictationSession> session;
  {
    auto state = session_.lock();
    session = std::exchange(*state, std::nullopt);
  }
  if (session) stop_capture(std::move(*session));
}

Status Dictation::install_model(platform::AppHandle& app, std::string_view id) {
  return install_model_from(app, downloads_, id, catalogue_, models_);
}

}  // namespace yx::dictation
