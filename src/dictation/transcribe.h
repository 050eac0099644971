// Speech to text with whisper.cpp, on the processor, one whole recording per call.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "common/result.h"

namespace yx::dictation {

// Loads the model at `model_path`, runs all `samples` (16 kHz mono floats) through whisper.cpp with
// greedy decoding and answers the joined segment texts, cleaned by clean_transcript (possibly
// empty). `language` is a code such as "en"; none lets whisper.cpp detect it. The model and its
// state are built for this call and freed before it answers; nothing is cached.
//
// The file passes check_model_file before the loader sees it. Errors:
//   "the model path is not valid UTF-8"
//   "could not load the model: {}"  (the check's text, or "Failed to create a new whisper context.")
//   "could not start the model: Failed to create a new whisper context."
//   "transcription failed: Input sample buffer was empty."
//   "transcription failed: {}"  (the library's result, described)
//   "transcription failed: the language code contains a NUL character"
//   "transcription produced unreadable text: Whisper returned a null pointer."
Result<std::string> transcribe(const std::filesystem::path& model_path, std::span<const float> samples,
                               const std::optional<std::string>& language);

// The same with an explicit whisper.cpp thread count (for measurements).
Result<std::string> transcribe_with_threads(const std::filesystem::path& model_path, std::span<const float> samples,
                                            const std::optional<std::string>& language, int threads);

// Threads for whisper.cpp given the logical processor count: half of it, at least 1, at most 8;
// 2 when the count is unknown (0).
int transcription_threads(unsigned processors);

}  // namespace yx::dictation
