#include "dictation/transcribe.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "common/utf8.h"
#include "dictation/model_check.h"
#include "dictation/transcript_text.h"
#include "whisper.h"

namespace yx::dictation {
namespace {

constexpr const char* kNoContext = "Failed to create a new whisper context.";

// whisper.cpp and ggml log to stderr by default; the program has no use for that chatter.
void silence_library_log() {
  static std::once_flag once;
  std::call_once(once, [] { whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr); });
}

whisper_context_params context_params() {
  whisper_context_params p = whisper_context_default_params();
  p.use_gpu = false;
  p.flash_attn = false;
  p.gpu_device = 0;
  p.dtw_token_timestamps = false;
  p.dtw_aheads_preset = WHISPER_AHEADS_NONE;
  p.dtw_n_top = -1;
  p.dtw_aheads = {0, nullptr};
  p.dtw_mem_size = 128u * 1024 * 1024;
  return p;
}

std::string run_failure_cause(int rc) {
  switch (rc) {
    case -1: return "Failed to calculate the spectrogram for some reason.";
    case 7: return "Failed to run the encoder.";
    case 8: return "Failed to run the decoder.";
    default: return "Generic whisper error. Varies depending on the function. Error code: " + std::to_string(rc);
  }
}

struct ContextFree {
  void operator()(whisper_context* c) const { whisper_free(c); }
};
struct StateFree {
  void operator()(whisper_state* s) const { whisper_free_state(s); }
};

}  // namespace

int transcription_threads(unsigned processors) {
  if (processors == 0) return 2;
  return static_cast<int>(std::clamp(processors / 2, 1u, 8u));
}

Result<std::string> transcribe(const std::filesystem::path& model_path, std::span<const float> samples,
                               const std::optional<std::string>& language) {
  return transcribe_with_threads(model_path, samples, language,
                                 transcription_threads(std::thread::hardware_concurrency()));
}

Result<std::string> transcribe_with_threads(const std::filesystem::path& model_path, std::span<const float> samples,
                                            const std::optional<std::string>& language, int threads) {
  const std::string path = model_path.string();
  if (!is_valid_utf8(path)) return fail("the model path is not valid UTF-8");
  if (auto checked = check_model_file(model_path); !checked)
    return fail("could not load the model: " + checked.error());

  silence_library_log();
  // Declared in this order so the state is freed before the model on every way out.
  std::unique_ptr<whisper_context, ContextFree> ctx(
      whisper_init_from_file_with_params_no_state(path.c_str(), context_params()));
  if (!ctx) return fail(std::string("could not load the model: ") + kNoContext);
  std::unique_ptr<whisper_state, StateFree> state(whisper_init_state(ctx.get()));
  if (!state) return fail(std::string("could not start the model: ") + kNoContext);

  whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
  params.greedy.best_of = 1;
  params.n_threads = threads;
  params.translate = false;
  params.language = nullptr;
  if (language) {
    if (language->find('\0') != std::string::npos)
      return fail("transcription failed: the language code contains a NUL character");
    params.language = language->c_str();
  }
  params.print_special = false;
  params.print_progress = false;
  params.print_realtime = false;
  params.print_timestamps = false;

  if (samples.empty()) return fail("transcription failed: Input sample buffer was empty.");
  const int rc = whisper_full_with_state(ctx.get(), state.get(), params, samples.data(),
                                         static_cast<int>(samples.size()));
  if (rc != 0) return fail("transcription failed: " + run_failure_cause(rc));

  std::string joined;
  const int segments = whisper_full_n_segments_from_state(state.get());
  for (int i = 0; i < segments; ++i) {
    const char* text = whisper_full_get_segment_text_from_state(state.get(), i);
    if (text == nullptr) return fail("transcription produced unreadable text: Whisper returned a null pointer.");
    joined += utf8_lossy(text);
  }
  return clean_transcript(joined);
}

}  // namespace yx::dictation
