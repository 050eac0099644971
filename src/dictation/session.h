// The checks and transcription of a finished recording.
#pragma once

#include <cstddef>

#include "common/result.h"
#include "dictation/capture.h"
#include "dictation/catalogue.h"
#include "dictation/dictation_types.h"
#include "dictation/transcribe.h"
#include "platform/app_handle.h"

namespace yx::dictation {

inline constexpr std::size_t kMinSpeechSamples = 4'800;  // 0.3 s at 16 kHz
inline constexpr float kMinSpeechPeak = 0.01f;

// The checks and transcription of a stopped recording with the most accurate installed model of
// `catalogue`: the stream error (under 4,800 samples), "NO_SPEECH", "NO_MODEL", the
// transcription's text, or the result. The model is taken from and kept in `models`.
Result<DictationResult> transcribe_recording(platform::AppHandle& app, LoadedModels& models, CapturedAudio audio,
                                             Catalogue catalogue = kModelCatalogue);

}  // namespace yx::dictation
