/*
 * Checks the model catalogue and the disk lookups built on it: the rows themselves, the installed
 * flag of each row and the choice of one installed file. The disk tests give a fake application a
 * temporary data folder, put files, folders or links into its whisper-models folder and compare
 * the answers after each change. Steps within a test build on each other, so what one step leaves
 * on disk is input to the next. The listing goes through a Dictation object, while the folder, the
 * installed file and single rows are asked for directly.
 */
#include "dictation/catalogue.h"

#include <gtest/gtest.h>

#include <fstream>

#include "dictation/dictation.h"
#include "support/fake_app.h"
#include "support/temp_dir.h"

namespace yx::dictation {
namespace {

using test::FakeApp;
using test::TempDir;

Result<std::vector<ModelEntry>> list_models(const platform::AppHandle& app) {
  return Dictation(os::system_audio_host()).models(app);
}

void touch(const std::filesystem::path& p) { std::ofstream(p) << ""; }

std::vector<bool> installed(const std::vector<ModelEntry>& entries) {
  std::vector<bool> out;
  for (const auto& e : entries) out.push_back(e.installed);
  return out;
}

TEST(Catalogue, RowsInOrderWithExactLabelsAndSizes) {
  ASSERT_EQ(kModelCatalogue.size(), 3u);
  EXPECT_EQ(kModelCatalogue[0].id, "tiny");
  EXPECT_EQ(kModelCatalogue[1].id, "base");
  EXPECT_EQ(kModelCatalogue[2].id, "small");
  EXPECT_EQ(kModelCatalogue[0].label, "Tiny \xE2\x80\x94 fastest, roughest (75 MB)");
  // size() counts bytes, not characters: the dash takes three bytes in UTF-8, so the 32 visible
  // characters of the first label make 34.
  EXPECT_EQ(kModelCatalogue[0].label.size(), 34u);
  EXPECT_EQ(kModelCatalogue[1].label.size(), 35u);
  EXPECT_EQ(kModelCatalogue[2].label.size(), 41u);
  EXPECT_EQ(kModelCatalogue[0].bytes, 77'691'713u);
  EXPECT_EQ(kModelCatalogue[1].bytes, 147'951'465u);
  EXPECT_EQ(kModelCatalogue[2].bytes, 487'601'967u);
  for (const auto& row : kModelCatalogue) {
    EXPECT_EQ(row.sha256.size(), 64u);
    EXPECT_EQ(row.sha256.find_first_not_of("0123456789abcdef"), std::string_view::npos);
  }
}

TEST(Catalogue, ListingCreatesTheFolderAndReportsNothingInstalled) {
  TempDir home;
  FakeApp app(home.path() / "app.yoxel.vorlane");
  auto models = list_models(app);
  ASSERT_TRUE(models.ok());
  EXPECT_TRUE(std::filesystem::is_directory(home.path() / "app.yoxel.vorlane" / "whisper-models"));
  ASSERT_EQ(models->size(), 3u);
  EXPECT_EQ((*models)[1].id, "base");
  EXPECT_EQ((*models)[1].label, kModelCatalogue[1].label);
  EXPECT_EQ((*models)[1].bytes, kModelCatalogue[1].bytes);
  EXPECT_EQ(installed(*models), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(find_installed_model(app), std::nullopt);
}

TEST(Catalogue, MostAccurateInstalledFileWins) {
  TempDir home;
  FakeApp app(home.path());
  const auto dir = *models_dir(app);

  touch(dir / "ggml-tiny.bin");
  EXPECT_EQ(find_installed_model(app), dir / "ggml-tiny.bin");

  std::filesystem::create_directory(dir / "ggml-base.bin");  // a folder is not a model
  touch(dir / "ggml-small.part");                            // nor is a partial download
  EXPECT_EQ(installed(*list_models(app)), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(find_installed_model(app), dir / "ggml-tiny.bin");

  touch(dir / "ggml-small.bin");  // zero bytes still counts; loading it fails later
  EXPECT_EQ(installed(*list_models(app)), (std::vector<bool>{true, false, true}));
  // The tiny model is still in place, so this shows the later catalogue row being preferred, not
  // just the only file being found.
  EXPECT_EQ(find_installed_model(app), dir / "ggml-small.bin");

  std::filesystem::create_symlink(dir / "nowhere", dir / "ggml-base.bin.link");
  // The real file has to go first: create_symlink throws when its name is already taken.
  std::filesystem::remove(dir / "ggml-small.bin");
  std::filesystem::create_symlink(dir / "nowhere", dir / "ggml-small.bin");  // dangling link
  EXPECT_EQ(find_installed_model(app), dir / "ggml-tiny.bin");
}

TEST(Catalogue, UnavailableFolderListsNothingInstalled) {
  TempDir home;
  touch(home.path() / "whisper-models");  // a file where the folder should be
  FakeApp blocked(home.path());
  auto dir = models_dir(blocked);
  ASSERT_FALSE(dir.ok());
  // The wording before the marker is left open; only the presence of an operating system error
  // code is required.
  EXPECT_NE(dir.error().find("(os error "), std::string::npos) << dir.error();
  EXPECT_EQ(installed(*list_models(blocked)), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(find_installed_model(blocked), std::nullopt);

  FakeApp unresolved;
  ASSERT_FALSE(models_dir(unresolved).ok());
  EXPECT_EQ(models_dir(unresolved).error(), "unknown path");
  // Without a folder the listing still succeeds with all three rows, so a caller can show the
  // choices.
  EXPECT_EQ(list_models(unresolved)->size(), 3u);
}

TEST(Catalogue, RowLookupIsExact) {
  // Comparing addresses shows that the lookup hands out the table's own row, not a copy.
  EXPECT_EQ(find_catalogue_row("base"), &kModelCatalogue[1]);
  EXPECT_EQ(find_catalogue_row("Tiny"), nullptr);
  EXPECT_EQ(find_catalogue_row("tiny "), nullptr);
  EXPECT_EQ(find_catalogue_row(""), nullptr);
}

}  // namespace
}  // namespace yx::dictation
