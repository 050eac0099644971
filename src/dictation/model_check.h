// Structural check of a speech-model file, run before whisper.cpp's loader sees it.
//
// The loader does not guard its reads: it accepts a file that ends before the first tensor as an
// "empty model", aborts the process on an unknown weight type and can loop for ages on a huge
// vocabulary count. This check walks the whole legacy ggml layout (magic, hyper-parameters, mel
// filters, vocabulary, every tensor header and its data) with bounds on every field, so that a
// damaged file is refused with a text instead.
#pragma once

#include <filesystem>

#include "common/result.h"

namespace yx::dictation {

// Succeeds when the file at `path` is structurally a whisper model that the loader can read
// without aborting or hanging: known magic, hyper-parameters in range, a weight type ggml maps,
// mel filters of the announced size, a vocabulary holding the " " token, and exactly the tensors
// the hyper-parameters call for, each with a known type, positive dimensions and all of its data,
// with nothing after the last one. Whether the tensor shapes fit the hyper-parameters is left to
// the loader, which refuses a mismatch cleanly.
//
// Errors: the I/O error text when the file cannot be opened or read; otherwise
// "the model file is damaged: {what}" naming the first fault found.
Status check_model_file(const std::filesystem::path& path);

}  // namespace yx::dictation
