#include "dictation/session.h"

#include <cmath>

#include "dictation/catalogue.h"
#include "dictation/dictation.h"
#include "dictation/level.h"
#include "dictation/transcribe.h"

namespace yx::dictation {

Poisonable<std::optional<DictationSession>>& dictation_state() {
  static Poisonable<std::optional<DictationSession>> DICTATION_STATE;
  return DICTATION_STATE;
}

Status start_dictation_on(os::AudioHost& host, platform::AppHandle& app, std::optional<std::string> language) {
  if (!find_installed_model(app)) return fail("NO_MODEL");
  auto state = dictation_state().lock();
  if (state.poisoned()) return fail("dictation state is poisoned");
  if (state->has_value()) return fail("ALREADY_RECORDING");
  auto buffer = std::make_shared<SampleBuffer>();
  buffer->lock()->reserve(64'000);
  auto slot = std::make_shared<StreamErrorSlot>();
  // Reset the level before the stream starts: its first blocks may arrive before this returns.
  store_input_level(0.0f);
  auto capture = start_capture_thread(host, buffer, slot);
  if (!capture) return std::move(capture).take_failure();
  IS_RECORDING.store(true);
  *state = DictationSession{std::move(capture->stop_sender), std::move(language), std::move(capture->capture_thread),
                            std::move(buffer), std::move(slot)};
  return {};
}

Result<DictationResult> transcribe_recording(platform::AppHandle& app, CapturedAudio audio) {
  const std::size_t n = audio.samples.size();
  if (audio.stream_error && n < MIN_SPEECH_SAMPLES) return fail(*audio.stream_error);
  if (n < MIN_SPEECH_SAMPLES) return fail("NO_SPEECH");
  float peak = 0.0f;
  for (float x : audio.samples)
    if (!std::isnan(x)) peak = std::max(peak, std::fabs(x));
  if (peak < MIN_SPEECH_PEAK) return fail("NO_SPEECH");
  const std::uint64_t duration_ms = static_cast<std::uint64_t>(n) * 1000 / 16000;
  auto model = find_installed_model(app);
  if (!model) return fail("NO_MODEL");
  auto text = transcribe(*model, audio.samples, audio.language);
  if (!text) return std::move(text).take_failure();
  if (text->empty()) return fail("NO_SPEECH");
  return DictationResult{std::move(*text), duration_ms};
}

bool microphone_available_on(os::AudioHost& host) {
  try {
    auto device = host.default_input_device();
    return device && device->default_input_config().ok();
  } catch (...) {
    return false;
  }
}

Status start_dictation(platform::AppHandle& app, std::optional<std::string> language) {
  return start_dictation_on(os::system_audio_host(), app, std::move(language));
}

Result<DictationResult> stop_and_transcribe(platform::AppHandle& app) {
  std::optional<DictationSession> session;
  {
    auto state = dictation_state().lock();
    if (state.poisoned()) return fail("dictation state is poisoned");
    IS_RECORDING.store(false);
    store_input_level(0.0f);
    session = std::exchange(*state, std::nullopt);
  }
  if (!session) return fail("NOT_RECORDING");
  return transcribe_recording(app, stop_capture(std::move(*session)));
}

void cancel_dictation(platform::AppHandle&) {
  IS_RECORDING.store(false);
  store_input_level(0.0f);
  std::optional<DictationSession> session;
  {
    auto state = dictation_state().lock();
    session = std::exchange(*state, std::nullopt);
  }
  if (session) stop_capture(std::move(*session));
}

bool microphone_available() { return microphone_available_on(os::system_audio_host()); }

}  // namespace yx::dictation
