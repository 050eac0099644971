// Transcription through the real whisper.cpp with models made by tools/gen-model.
#include "dictation/transcribe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <sstream>
#include <vector>

#include "dictation/model_check.h"
#include "support/temp_dir.h"

namespace yx::dictation {
namespace {

// The folder of generated models, whose path the build passes in as a macro.
const std::filesystem::path kModels = YX_TEST_MODELS;

// Mono at 16 kHz, the form transcribe takes directly. What it sounds like hardly matters: the
// generated models say their own script, so tests choose only the length.
std::vector<float> tone(double seconds) {
  std::vector<float> pcm(static_cast<std::size_t>(seconds * 16000));
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = 0.1f * std::sin(2 * M_PI * 440.0 * i / 16000.0);
  return pcm;
}

TEST(Transcribe, GeneratedModelSaysItsScript) {
  // An unset language and an explicit one must lead to the same text.
  for (const std::optional<std::string>& language : {std::optional<std::string>{}, std::optional<std::string>{"en"}}) {
    auto text = transcribe(kModels / "hello.bin", tone(2.0), language);
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(*text, "hello world");
  }
}

TEST(Transcribe, BracketedAnnotationsAreRemovedFromTheLibrarysText) {
  auto text = transcribe(kModels / "bracketed.bin", tone(1.0), std::nullopt);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(*text, "well done");
}

TEST(Transcribe, NoSamplesFailsAfterTheModelLoads) {
  // The prefix of the error tells the stage: "transcription failed" means that loading had already
  // succeeded, whereas a bad file gives "could not load the model".
  auto text = transcribe(kModels / "hello.bin", {}, std::nullopt);
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error(), "transcription failed: Input sample buffer was empty.");
}

TEST(Transcribe, LanguageWithNulIsRefused) {
  // The explicit length of 3 keeps the NUL inside the string; built from the literal alone, it
  // would end at "e". A C string handed to the library would be cut short in the same way, so the
  // code is refused instead.
  auto text = transcribe(kModels / "hello.bin", tone(1.0), std::string("e\0n", 3));
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error(), "transcription failed: the language code contains a NUL character");
}

TEST(Transcribe, MissingModelFileFailsAtLoad) {
  // The file's absence is reported with the system's own error text, not as damage.
  auto text = transcribe(kModels / "absent.bin", tone(1.0), std::nullopt);
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error(), "could not load the model: No such file or directory (os error 2)");
}

TEST(Transcribe, WellFormedFileTheLoaderRefuses) {
  // Structure intact, shapes contradict the header: the loader itself answers no context.
  ASSERT_TRUE(check_model_file(kModels / "damaged-state-mismatch.bin").ok());
  // The check has passed, so this failure comes from the library and carries its message, without
  // the "damaged" wording of the check.
  auto text = transcribe(kModels / "damaged-state-mismatch.bin", tone(1.0), std::nullopt);
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error(), "could not load the model: Failed to create a new whisper context.");
}

// Follows one kept model through its life: loaded on first use, taken and given back, replaced
// when its file changes, and released after 300 ms without use.
TEST(LoadedModels, KeepsTheModelUntilItsFileChangesOrItGoesUnused) {
  yx::test::TempDir dir;
  const auto path = dir.path() / "ggml-tiny.bin";
  std::filesystem::copy_file(kModels / "hello.bin", path);
  LoadedModels models(std::chrono::milliseconds(300));

  auto text = transcribe(models, path, tone(1.0), std::nullopt);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(*text, "hello world");
  EXPECT_TRUE(models.holds_model());
  // The kept model answers for its own file only, and is handed out to one caller at a time.
  EXPECT_EQ(models.take(dir.path() / "ggml-base.bin"), nullptr);
  // Taking moves ownership to the caller. Until keep hands the model back, the holder is empty and
  // a second take gets null, so two callers cannot use one model at once.
  auto kept = models.take(path);
  ASSERT_NE(kept, nullptr);
  EXPECT_FALSE(models.holds_model());
  EXPECT_EQ(models.take(path), nullptr);
  models.keep(std::move(kept));

  // A model installed under the same name is loaded, not the kept one used.
  std::filesystem::copy_file(kModels / "bracketed.bin", path, std::filesystem::copy_options::overwrite_existing);
  // The path is unchanged but its contents now come from another model. The old text "hello world"
  // here would mean that the kept model had been matched by name alone.
  text = transcribe(models, path, tone(1.0), std::nullopt);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(*text, "well done");

  // Unused for the keeping time, the model is released.
  for (int i = 0; i < 100 && models.holds_model(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The loop above waits up to 100 times 50 ms, or 5 seconds, for a release due after 300 ms, so a
  // slow machine does not fail the test.
  EXPECT_FALSE(models.holds_model());
  // Release is not final: the next use loads the file again.
  text = transcribe(models, path, tone(1.0), std::nullopt);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(*text, "well done");
}

// The holder must stay empty after a failure, or a later call could be handed a model that never
// loaded.
TEST(LoadedModels, AFailedLoadKeepsNothing) {
  LoadedModels models;
  auto text = transcribe(models, kModels / "damaged-state-mismatch.bin", tone(1.0), std::nullopt);
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error(), "could not load the model: Failed to create a new whisper context.");
  EXPECT_FALSE(models.holds_model());
}

// Every broken variant would abort, hang or misbehave inside the loader; the check refuses each
// one first, and transcribe answers the load failure.
TEST(ModelCheck, RefusesEveryDamagedVariant) {
  // The build passes the list of damage kinds as one comma-separated string; each kind names a
  // file called damaged-<kind>.bin.
  std::stringstream kinds(YX_DAMAGE_KINDS);
  std::string kind;
  int checked = 0;
  while (std::getline(kinds, kind, ',')) {
    // This kind passes the check by design and is refused by the loader; it has its own test
    // above.
    if (kind == "state-mismatch") continue;
    const auto path = kModels / ("damaged-" + kind + ".bin");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    auto status = check_model_file(path);
    ASSERT_FALSE(status.ok()) << kind;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the prefix.
    EXPECT_EQ(status.error().rfind("the model file is damaged: ", 0), 0u) << kind << ": " << status.error();
    auto text = transcribe(path, tone(0.5), std::nullopt);
    ASSERT_FALSE(text.ok()) << kind;
    EXPECT_EQ(text.error(), "could not load the model: " + status.error());
    ++checked;
  }
  // Guards against an empty or shortened list, with which the loop would pass without testing
  // much. Adding a kind means raising this number.
  EXPECT_EQ(checked, 15);
  auto no_blank = check_model_file(kModels / "no-blank.bin");
  ASSERT_FALSE(no_blank.ok());
  EXPECT_EQ(no_blank.error(), "the model file is damaged: the vocabulary lacks the blank token");
}

// The counterpart of the refusals: a check that turned down everything would pass the test above
// but fail here.
TEST(ModelCheck, AcceptsGoodModels) {
  EXPECT_TRUE(check_model_file(kModels / "hello.bin").ok());
  EXPECT_TRUE(check_model_file(kModels / "bracketed.bin").ok());
}

}  // namespace
}  // namespace yx::dictation
