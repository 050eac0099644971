// The recording state behind the dictation commands, with the audio layer as a parameter so
// tests can stand in for the system's.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "dictation/capture.h"
#include "dictation/dictation_types.h"
#include "os/audio_capture.h"
#include "platform/app_handle.h"

namespace yx::dictation {

inline constexpr std::size_t MIN_SPEECH_SAMPLES = 4'800;  // 0.3 s at 16 kHz
inline constexpr float MIN_SPEECH_PEAK = 0.01f;

// The one process-wide recording; none while idle.
Poisonable<std::optional<DictationSession>>& dictation_state();

// start_dictation on a given audio layer.
Status start_dictation_on(os::AudioHost& host, platform::AppHandle& app, std::optional<std::string> language);

// microphone_available on a given audio layer.
bool microphone_available_on(os::AudioHost& host);

// The checks and transcription of a stopped recording: the stream error (under 4,800 samples),
// "NO_SPEECH", "NO_MODEL", the transcription's text, or the result.
Result<DictationResult> transcribe_recording(platform::AppHandle& app, CapturedAudio audio);

}  // namespace yx::dictation
