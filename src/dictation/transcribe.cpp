/*
 * Checks, loads and runs whisper.cpp models and can keep the last one in memory between runs. The
 * transcribe form with a LoadedModels takes the kept model or loads one, runs it and hands it
 * back; while taken, the model belongs to that call alone, so no lock is held during a run. The
 * other form and measure_transcription load a model of their own and free it on return. In
 * LoadedModels one mutex guards the kept model, its deadline and the stop flag, and a thread
 * started by keep() frees the model once the deadline passes.
 */
#include "dictation/transcribe.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "common/utf8.h"
#include "dictation/model_check.h"
#include "dictation/transcript_text.h"
#include "whisper.h"

namespace yx::dictation {

// A loaded model: the context (weights), the state (buffers of a run) and the file they came from.
// A model loaded for a measurement has no state of its own: it runs on the context's default state,
// whose timings whisper.cpp reports.
struct LoadedModels::Model {
  whisper_context* context = nullptr;
  whisper_state* state = nullptr;  // none: the context's default state
  std::filesystem::path path;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified;
};

// The state first, the model last.
void LoadedModels::ModelFree::operator()(Model* model) const {
  // load_model puts the Model under this deleter before filling it, so a load that fails halfway
  // arrives here with null pointers.
  if (model->state) whisper_free_state(model->state);
  if (model->context) whisper_free(model->context);
  delete model;
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kNoContext = "Failed to create a new whisper context.";

// whisper.cpp and ggml log to stderr by default; the program has no use for that chatter.
void silence_library_log() {
  // The log callback is global to the library, so concurrent loads must not set it at the same
  // time.
  static std::once_flag once;
  std::call_once(once, [] { whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr); });
}

whisper_context_params context_params(const TranscribeSettings& settings) {
  whisper_context_params p = whisper_context_default_params();
  p.use_gpu = false;
  p.flash_attn = settings.flash_attention;
  p.gpu_device = 0;
  p.dtw_token_timestamps = false;
  p.dtw_aheads_preset = WHISPER_AHEADS_NONE;
  p.dtw_n_top = -1;
  p.dtw_aheads = {0, nullptr};
  p.dtw_mem_size = 128u * 1024 * 1024;
  return p;
}

// The codes are those of whisper_full; measure_transcription passes -1 itself when its separate
// spectrogram step fails.
std::string run_failure_cause(int rc) {
  switch (rc) {
    case -1: return "Failed to calculate the spectrogram for some reason.";
    case 7: return "Failed to run the encoder.";
    case 8: return "Failed to run the decoder.";
    default: return "Generic whisper error. Varies depending on the function. Error code: " + std::to_string(rc);
  }
}

// The file's size and modification time: a model replaced under the same name is loaded anew.
bool identify(const std::filesystem::path& path, std::uintmax_t& size, std::filesystem::file_time_type& modified) {
  // The error_code overloads report a missing file without throwing. After false, the outputs must
  // not be used.
  std::error_code ec;
  size = std::filesystem::file_size(path, ec);
  if (ec) return false;
  modified = std::filesystem::last_write_time(path, ec);
  return !ec;
}

Result<LoadedModels::ModelPtr> load_model(const std::filesystem::path& model_path, const TranscribeSettings& settings,
                                          bool default_state = false) {
  const std::string path = model_path.string();
  if (!is_valid_utf8(path)) return fail("the model path is not valid UTF-8");
  if (auto checked = check_model_file(model_path); !checked)
    return fail("could not load the model: " + checked.error());
  silence_library_log();
  LoadedModels::ModelPtr model(new LoadedModels::Model);
  model->path = model_path;
  // Taken before the load: if the file is replaced meanwhile, the old identity no longer matches
  // and take() refuses the model. When it cannot be read, size 0 has the same effect, as no file
  // that passed the check is empty.
  if (!identify(model_path, model->size, model->modified)) model->size = 0;
  // This initializer creates the context's own state, so `state` stays null and run() picks the
  // calls that use the default state.
  if (default_state) {
    model->context = whisper_init_from_file_with_params(path.c_str(), context_params(settings));
    if (!model->context) return fail(std::string("could not load the model: ") + kNoContext);
    return model;
  }
  model->context = whisper_init_from_file_with_params_no_state(path.c_str(), context_params(settings));
  if (!model->context) return fail(std::string("could not load the model: ") + kNoContext);
  model->state = whisper_init_state(model->context);
  if (!model->state) return fail(std::string("could not start the model: ") + kNoContext);
  return model;
}

// Runs the samples through a loaded model and answers the clean text.
Result<std::string> run(LoadedModels::Model& model, std::span<const float> samples,
                        const std::optional<std::string>& language, const TranscribeSettings& settings) {
  whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
  params.greedy.best_of = 1;
  params.n_threads = settings.threads > 0 ? settings.threads : transcription_threads(std::thread::hardware_concurrency());
  params.translate = false;
  params.language = nullptr;
  if (language) {
    // whisper.cpp reads a C string, so an embedded NUL would silently cut the code short. The
    // pointer set below borrows from `language`, which must outlive the run.
    if (language->find('\0') != std::string::npos)
      return fail("transcription failed: the language code contains a NUL character");
    params.language = language->c_str();
  } else if (settings.english_model_skips_detection && !whisper_is_multilingual(model.context)) {
    params.language = "en";
  }
  params.print_special = false;
  params.print_progress = false;
  params.print_realtime = false;
  params.print_timestamps = false;

  if (samples.empty()) return fail("transcription failed: Input sample buffer was empty.");
  whisper_context* ctx = model.context;
  whisper_state* state = model.state;
  const int n = static_cast<int>(samples.size());
  // The segments must be read from the same state that ran, so every call below makes the same
  // choice.
  const int rc = state ? whisper_full_with_state(ctx, state, params, samples.data(), n)
                       : whisper_full(ctx, params, samples.data(), n);
  if (rc != 0) return fail("transcription failed: " + run_failure_cause(rc));

  std::string joined;
  const int segments = state ? whisper_full_n_segments_from_state(state) : whisper_full_n_segments(ctx);
  for (int i = 0; i < segments; ++i) {
    const char* text = state ? whisper_full_get_segment_text_from_state(state, i) : whisper_full_get_segment_text(ctx, i);
    if (text == nullptr) return fail("transcription produced unreadable text: Whisper returned a null pointer.");
    joined += utf8_lossy(text);
  }
  return clean_transcript(joined);
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

// For example, 1 processor gives 1 thread, 6 give 3 and 32 give 8.
int transcription_threads(unsigned processors) {
  if (processors == 0) return 2;
  return static_cast<int>(std::clamp(processors / 2, 1u, 8u));
}

Result<std::string> transcribe(LoadedModels& models, const std::filesystem::path& model_path,
                               std::span<const float> samples, const std::optional<std::string>& language) {
  const TranscribeSettings settings;
  LoadedModels::ModelPtr model = models.take(model_path);
  if (!model) {
    auto loaded = load_model(model_path, settings);
    if (!loaded) return std::move(loaded).take_failure();
    model = std::move(*loaded);
  }
  auto text = run(*model, samples, language, settings);
  // Handed back even when the run failed, since the weights can still serve the next call. The
  // release timer thus starts at the end of the run, not at its beginning.
  models.keep(std::move(model));
  return text;
}

Result<std::string> transcribe(const std::filesystem::path& model_path, std::span<const float> samples,
                               const std::optional<std::string>& language) {
  const TranscribeSettings settings;
  auto model = load_model(model_path, settings);
  if (!model) return std::move(model).take_failure();
  return run(**model, samples, language, settings);
}

Result<TranscriptionTimings> measure_transcription(const std::filesystem::path& model_path,
                                                   std::span<const float> samples,
                                                   const std::optional<std::string>& language,
                                                   const TranscribeSettings& settings) {
  TranscriptionTimings timings;
  auto start = Clock::now();
  auto model = load_model(model_path, settings, /*default_state=*/true);
  if (!model) return std::move(model).take_failure();
  timings.load_ms = ms_since(start);
  whisper_context* context = (*model)->context;
  const int threads = settings.threads > 0 ? settings.threads : transcription_threads(std::thread::hardware_concurrency());

  start = Clock::now();
  // Times the spectrogram alone; run() computes it again, so total_ms includes it as well. Empty
  // samples skip this step and get their error from run().
  if (!samples.empty() && whisper_pcm_to_mel(context, samples.data(), static_cast<int>(samples.size()), threads) != 0)
    return fail("transcription failed: " + run_failure_cause(-1));
  timings.mel_ms = ms_since(start);

  // Clears what the load and the extra spectrogram added, so the phase times below cover only the
  // run.
  whisper_reset_timings(context);
  start = Clock::now();
  auto text = run(**model, samples, language, settings);
  timings.total_ms = ms_since(start);
  if (!text) return std::move(text).take_failure();
  timings.text = std::move(*text);
  for (int i = 0; i < whisper_full_n_segments(context); ++i) timings.tokens += whisper_full_n_tokens(context, i);
  // The library allocates this struct for the caller, who must delete it. Its times are already
  // averages per run, so nothing is divided here.
  if (whisper_timings* own = whisper_get_timings(context)) {
    timings.encode_ms_per_run = own->encode_ms;
    timings.decode_ms_per_token = own->decode_ms;
    delete own;
  }
  return timings;
}

LoadedModels::LoadedModels(std::chrono::milliseconds keep) : keep_for_(keep) {}

// The flag is set under the mutex so that the releaser cannot miss it between its test and its
// wait. The join comes after the lock is left, because the releaser needs the mutex to finish.
LoadedModels::~LoadedModels() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (releaser_.joinable()) releaser_.join();
}

bool LoadedModels::holds_model() {
  std::lock_guard lock(mutex_);
  return kept_ != nullptr;
}

LoadedModels::ModelPtr LoadedModels::take(const std::filesystem::path& path) {
  // Declared before the lock because locals are destroyed in reverse order.
  ModelPtr stale;
  std::lock_guard lock(mutex_);
  if (!kept_ || kept_->path != path) return nullptr;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified;
  if (!identify(path, size, modified) || size != kept_->size || modified != kept_->modified) {
    stale = std::move(kept_);  // freed after the lock is left
    return nullptr;
  }
  // Leaves kept_ null, so a concurrent take() finds nothing and its caller loads a copy; the
  // releaser then has nothing to free.
  return std::move(kept_);
}

void LoadedModels::keep(ModelPtr model) {
  ModelPtr dropped;
  {
    std::lock_guard lock(mutex_);
    // A keep time of 0 or less turns keeping off, and during shutdown nothing new is stored.
    // Either way the model is freed at the end of this function, outside the lock.
    if (keep_for_.count() <= 0 || stopping_) {
      dropped = std::move(model);
    } else {
      dropped = std::exchange(kept_, std::move(model));
      release_at_ = Clock::now() + keep_for_;
      // Started under the lock, so only one thread is ever created; it waits for the mutex until
      // this block ends.
      if (!releaser_.joinable()) releaser_ = std::thread([this] { release_when_unused(); });
    }
  }
  // Wakes the releaser from its open-ended wait, or from a wait for the previous deadline, so that
  // it picks up the new one.
  changed_.notify_all();
}

void LoadedModels::release_when_unused() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!kept_) {
      changed_.wait(lock);
      continue;
    }
    // keep() may have moved the deadline just as the wait timed out, so the clock is compared
    // again. A model due at 180 s that is taken and returned at 175 s is now due at 355 s.
    if (changed_.wait_until(lock, release_at_) == std::cv_status::timeout && kept_ && Clock::now() >= release_at_) {
      ModelPtr unused = std::move(kept_);
      // Freeing a model can take time, so take() and keep() are let in meanwhile. A notification
      // sent in that gap is not lost, because the loop tests stopping_ and kept_ again under the
      // lock.
      lock.unlock();
      unused.reset();
      lock.lock();
    }
  }
  ModelPtr last = std::move(kept_);
  // Unlocked by hand because `last` is destroyed before `lock`, and the model would otherwise be
  // freed with the mutex held.
  lock.unlock();
}

}  // namespace yx::dictation
