// Applying the overlay and restoring the user's wallpaper, against real files and the GNOME
// desktop background setting in a private GSettings key file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

#include "os/desktop_wallpaper.h"
#include "sandbox.h"
#include "wallpaper/wallpaper.h"

namespace yx::wallpaper {
namespace {

using test_support::png_bytes;
using test_support::read_file;
using test_support::Sandbox;
namespace fs = std::filesystem;

// The suites compare error texts whole, so a change of wording in the wallpaper code must be
// matched here.
constexpr const char* kRecordNotRegular = "wallpaper backup record is not a regular file";
constexpr const char* kNoBackup = "no original wallpaper backup was found";
// Error 2 is ENOENT. A deleted file gives this text, and so does an empty legacy path, which is
// resolved like any other path and not taken as "none given".
const std::string kUnresolved = "wallpaper path could not be resolved: No such file or directory (os error 2)";

// A failed ASSERT leaves only this helper, not the test that called it. It also needs a function
// returning void, so the helper cannot hand back the saved result.
void save_overlay(Sandbox& box) {
  auto saved = save_wallpaper_png(box.app(), png_bytes(64));
  ASSERT_TRUE(saved.ok()) << saved.error();
}

// fs::canonical throws when the path does not exist, so call this only once the file is there; for
// the overlay, that means after save_overlay.
std::string canonical_text(const fs::path& path) { return fs::canonical(path).string(); }

// One apply_wallpaper_overlay run: the world before it, and what it answers and leaves.
struct ApplyCase {
  const char* name;
  // Runs in a fresh Sandbox before the apply under test, and may itself apply once to build a
  // history.
  std::function<void(Sandbox&)> arrange;
  // The expectations are functions because their paths depend on the Sandbox, which exists only
  // while the test runs.
  std::function<std::string(Sandbox&)> error;                   // "" when it succeeds
  // std::nullopt is also what a folder or a link at the record's name is expected to give, so it
  // means "no readable record", not "nothing at that name".
  std::function<std::optional<std::string>(Sandbox&)> record;  // the record's text afterwards
  // A null function skips the comparison, while one returning "" demands that the desktop reports
  // an empty path.
  std::function<std::string(Sandbox&)> desktop;                 // the wallpaper afterwards; null: unreadable
  bool error_is_fragment = false;  // the error embeds GLib's message, matched by a fragment of it
};

std::string no_error(Sandbox&) { return ""; }
// A row using this also makes the test require that there is no dark record.
std::optional<std::string> no_record(Sandbox&) { return std::nullopt; }
std::string overlay_is_wallpaper(Sandbox& b) { return canonical_text(b.overlay()); }

// The user's wallpaper, reached through a link so that its reported text differs from its
// canonical path.
fs::path users_picture(Sandbox& b) {
  const fs::path link = b.root() / "current.jpg";
  // symlink_status looks at the link itself. Arranging and checking both call this function, and a
  // second create_symlink at the same name would throw.
  if (!fs::exists(fs::symlink_status(link))) fs::create_symlink(b.picture("beach.jpg"), link);
  return link;
}

// A record holds the path as the desktop reported it (current.jpg, the link), while the overlay is
// set by its canonical path. In the rows that fail before the overlay is set, the desktop must
// still show what the row arranged.
const ApplyCase kApplyCases[] = {
    {"first apply records the user's wallpaper as reported",
     [](Sandbox& b) { save_overlay(b); Sandbox::set_desktop(users_picture(b)); },
     no_error, [](Sandbox& b) { return std::optional(users_picture(b).string()); }, overlay_is_wallpaper},
    {"a later apply keeps the first record",
     [](Sandbox& b) {
       save_overlay(b);
       Sandbox::set_desktop(users_picture(b));
       // This apply makes the record; the one under test is the second. By then the wallpaper is
       // chosen-later.jpg, yet the record must still name current.jpg, the picture from before the
       // first apply.
       ASSERT_TRUE(apply_wallpaper_overlay(b.app()).ok());
       Sandbox::set_desktop(b.picture("chosen-later.jpg"));
     },
     no_error, [](Sandbox& b) { return std::optional(users_picture(b).string()); }, overlay_is_wallpaper},
    {"the wallpaper already is the overlay",
     [](Sandbox& b) { save_overlay(b); Sandbox::set_desktop(b.overlay()); },
     no_error, no_record, overlay_is_wallpaper},
    {"no wallpaper picture is set",
     [](Sandbox& b) { save_overlay(b); Sandbox::set_picture_uri(""); },
     [](Sandbox&) { return std::string("current wallpaper path is empty; refusing to apply overlay"); },
     no_record, [](Sandbox&) { return std::string(); }},
    {"the user's wallpaper file is gone",
     [](Sandbox& b) { save_overlay(b); Sandbox::set_desktop(b.root() / "deleted.jpg"); },
     [](Sandbox&) { return kUnresolved; }, no_record,
     [](Sandbox& b) { return (b.root() / "deleted.jpg").string(); }},
    {"the user's wallpaper is a folder",
     [](Sandbox& b) { save_overlay(b); Sandbox::set_desktop(b.root()); },
     [](Sandbox&) { return std::string("wallpaper path must resolve to an existing file"); }, no_record,
     [](Sandbox& b) { return b.root().string(); }},
    {"the wallpaper is not a local file",
     [](Sandbox& b) { save_overlay(b); Sandbox::set_picture_uri("https://example.com/sea.jpg"); },
     [](Sandbox&) { return std::string("https://example.com/sea.jpg"); }, no_record, nullptr, true},
    {"no overlay saved yet: the record is made, the wallpaper stays",
     [](Sandbox& b) { Sandbox::set_desktop(users_picture(b)); },
     [](Sandbox&) { return std::string("wallpaper overlay does not exist: No such file or directory (os error 2)"); },
     [](Sandbox& b) { return std::optional(users_picture(b).string()); },
     [](Sandbox& b) { return users_picture(b).string(); }},
    {"a folder at the record's name",
     [](Sandbox& b) {
       save_overlay(b);
       Sandbox::set_desktop(users_picture(b));
       // The overlay and the wallpaper are both in order here, so the folder is the only thing
       // that can stop the apply. It must do so before the desktop setting changes.
       fs::create_directories(b.record());
     },
     [](Sandbox&) { return std::string(kRecordNotRegular); }, no_record,
     [](Sandbox& b) { return users_picture(b).string(); }},
    {"a link at the record's name",
     [](Sandbox& b) {
       save_overlay(b);
       Sandbox::set_desktop(users_picture(b));
       // The link leads to a real file with a plausible path in it. Code that followed the link
       // would find a record to keep, so the refusal has to come from looking at the name itself.
       fs::create_symlink(b.picture("other-record", "/somewhere.jpg"), b.record());
     },
     [](Sandbox&) { return std::string(kRecordNotRegular); }, no_record,
     [](Sandbox& b) { return users_picture(b).string(); }},
    {"an empty record (an earlier version's crash) is made again from the user's wallpaper",
     [](Sandbox& b) {
       save_overlay(b);
       Sandbox::set_desktop(users_picture(b));
       // An empty file does not count as a first record: unlike in the "later apply" row, the
       // current wallpaper is written into it.
       b.write_record("");
     },
     no_error, [](Sandbox& b) { return std::optional(users_picture(b).string()); }, overlay_is_wallpaper},
    {"an empty record while the overlay shows: the overlay is set and the record said lost",
     [](Sandbox& b) {
       save_overlay(b);
       Sandbox::set_desktop(b.overlay());
       // Making the record again here would store the overlay as the user's own picture. The apply
       // instead drops the empty record and answers an error although the overlay is set, so a
       // failed answer does not always mean an unchanged desktop.
       b.write_record("");
     },
     [](Sandbox&) { return std::string(kRecordLost); }, no_record, overlay_is_wallpaper},
};

class ApplyOverlay : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyOverlay, AnswersAndLeavesTheExpectedState) {
  const ApplyCase& c = GetParam();
  Sandbox box;
  c.arrange(box);
  // An ASSERT that fails inside arrange returns from the lambda only; without this check the apply
  // would run on a half-built world.
  if (HasFatalFailure()) return;

  auto applied = apply_wallpaper_overlay(box.app());
  // Evaluated after the apply, which works because users_picture gives the same link on each call.
  const std::string error = c.error(box);
  if (error.empty()) {
    EXPECT_TRUE(applied.ok()) << applied.error();
  } else if (c.error_is_fragment) {
    ASSERT_FALSE(applied.ok());
    EXPECT_NE(applied.error().find(error), std::string::npos) << applied.error();
  } else {
    ASSERT_FALSE(applied.ok());
    EXPECT_EQ(applied.error(), error);
  }
  EXPECT_EQ(box.record_text(), c.record(box));
  // Without a light record there must be no dark one left behind either. Rows that do have a
  // record leave the dark one to EachStyleGetsItsOwnPictureBack.
  if (!c.record(box)) {
    EXPECT_EQ(box.dark_record_text(), std::nullopt);
  }
  // Calling an empty std::function would throw, so the row that leaves it null is skipped here.
  if (c.desktop) {
    EXPECT_EQ(Sandbox::desktop(), c.desktop(box));
  }
  // Holds for failed applies too. In the row that saves no overlay, the apply itself has to create
  // the folder, as the Sandbox does not.
  EXPECT_TRUE(fs::is_directory(box.app_dir()));
}

// Test names may hold only letters, digits and underscores, so the index is used: the first row is
// case0. Inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, ApplyOverlay, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ApplyOverlayOnce, SetsBothLightAndDarkPicturesToTheOverlayUri) {
  Sandbox box;
  save_overlay(box);
  Sandbox::set_desktop(users_picture(box));
  ASSERT_TRUE(apply_wallpaper_overlay(box.app()).ok());
  // Joining the text works only while the path has no characters that a URI must escape.
  const std::string uri = "file://" + canonical_text(box.overlay());
  EXPECT_EQ(Sandbox::picture_uri("picture-uri"), uri);
  EXPECT_EQ(Sandbox::picture_uri("picture-uri-dark"), uri);
}

TEST(ApplyOverlayOnce, TwoConcurrentAppliesRecordOnceAndBothSucceed) {
  // A race shows only under some timings, hence the repeated rounds, each with a new Sandbox and
  // so without an earlier record.
  for (int round = 0; round < 20; ++round) {
    Sandbox box;
    save_overlay(box);
    Sandbox::set_desktop(users_picture(box));
    // Each thread writes its own Status and both are joined before either is read, so no lock is
    // needed. The joins also come before the ASSERTs, since leaving the scope with an unjoined
    // thread ends the program.
    Status first, second;
    std::thread a([&] { first = apply_wallpaper_overlay(box.app()); });
    std::thread b([&] { second = apply_wallpaper_overlay(box.app()); });
    a.join();
    b.join();
    ASSERT_TRUE(first.ok()) << first.error();
    ASSERT_TRUE(second.ok()) << second.error();
    // The slower apply may read the desktop when it already shows the overlay. Whichever thread
    // comes first, the record must name the user's link and never the overlay.
    ASSERT_EQ(box.record_text(), users_picture(box).string());
    EXPECT_EQ(Sandbox::desktop(), canonical_text(box.overlay()));
  }
}

TEST(ApplyOverlayOnce, UnknownFolder) {
  test::FakeApp nowhere;  // no per-user folder
  auto applied = apply_wallpaper_overlay(nowhere);
  ASSERT_FALSE(applied.ok());
  EXPECT_EQ(applied.error(), "unknown path");
}

// One restore_original_wallpaper run.
struct RestoreCase {
  const char* name;
  std::function<void(Sandbox&)> arrange;
  // The "@" words are swapped for real paths once the Sandbox exists. std::nullopt means no legacy
  // path at all, while "" is passed on as it is.
  std::optional<std::string> legacy_path;  // "@picture": a link to pictures/legacy.jpg; "@text": a text file
  std::function<std::string(Sandbox&)> error;
  std::function<std::optional<std::string>(Sandbox&)> record;
  // Unlike in ApplyCase this may not be null, as the test calls it for each row.
  std::function<std::string(Sandbox&)> desktop;
  // False where neither the row nor the restore has a reason to make the per-user folder, which
  // shows that a restore leaves no empty folder behind.
  bool folder_exists_after = true;
};

// A JPEG (its signature is what a legacy path is checked by) reached through a link.
fs::path legacy_link(Sandbox& b) {
  const fs::path link = b.root() / "legacy-link.jpg";
  if (!fs::exists(fs::symlink_status(link)))
    fs::create_symlink(b.picture("legacy.jpg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10)), link);
  return link;
}

// The test body sets this picture before arranging, so it is what a refused restore must leave in
// place.
std::string unchanged_desktop(Sandbox& b) { return b.root().string() + "/pictures/desktop-now.jpg"; }

// A restore sets the canonical path: a record naming current.jpg brings back pictures/beach.jpg. A
// used or unusable record is removed, but one whose picture cannot be found stays as it was. A
// folder or link at the record's name stops the restore even when a legacy path is given.
const RestoreCase kRestoreCases[] = {
    {"the record is used, then removed",
     [](Sandbox& b) { b.write_record(users_picture(b).string()); }, std::nullopt, no_error, no_record,
     [](Sandbox& b) { return canonical_text(users_picture(b)); }},
    {"the record wins over a legacy path",
     [](Sandbox& b) { b.write_record(users_picture(b).string()); }, "@picture", no_error, no_record,
     [](Sandbox& b) { return canonical_text(users_picture(b)); }},
    {"only a legacy path: canonicalised, nothing created",
     [](Sandbox&) {}, "@picture", no_error, no_record,
     [](Sandbox& b) { return canonical_text(legacy_link(b)); }, false},
    {"no record and no legacy path",
     [](Sandbox&) {}, std::nullopt, [](Sandbox&) { return std::string(kNoBackup); }, no_record,
     unchanged_desktop, false},
    {"an empty legacy path", [](Sandbox&) {}, "", [](Sandbox&) { return kUnresolved; }, no_record,
     unchanged_desktop, false},
    {"a folder at the record's name",
     [](Sandbox& b) { fs::create_directories(b.record()); }, "@picture",
     [](Sandbox&) { return std::string(kRecordNotRegular); }, no_record, unchanged_desktop},
    {"a link at the record's name",
     [](Sandbox& b) {
       // create_symlink does not make parent folders, so the per-user folder has to be there
       // first.
       fs::create_directories(b.app_dir());
       // The target holds the path of an existing picture, so following the link would make the
       // restore succeed; only a check of the name itself gives the expected refusal.
       fs::create_symlink(b.picture("record-target", users_picture(b).string()), b.record());
     },
     "@picture", [](Sandbox&) { return std::string(kRecordNotRegular); }, no_record, unchanged_desktop},
    // A record without usable text (an earlier version's crash between creating and writing it) is
    // taken as missing, removed, and said lost when there is nothing else to restore.
    {"a record that is not text is removed and said lost",
     [](Sandbox& b) { b.write_record("/home/\xFF\xFE.jpg"); }, std::nullopt,
     [](Sandbox&) { return std::string(kRecordLost); }, no_record, unchanged_desktop},
    {"an empty record is removed and said lost",
     [](Sandbox& b) { b.write_record(""); }, std::nullopt, [](Sandbox&) { return std::string(kRecordLost); },
     no_record, unchanged_desktop},
    {"an empty record gives way to the legacy path",
     [](Sandbox& b) { b.write_record(""); }, "@picture", no_error, no_record,
     [](Sandbox& b) { return canonical_text(legacy_link(b)); }},
    {"a legacy path that is not a picture file",
     [](Sandbox&) {}, "@text", [](Sandbox&) { return std::string("wallpaper path must lead to a picture file"); },
     no_record, unchanged_desktop, false},
    {"a record naming a deleted file stays",
     [](Sandbox& b) { b.write_record((b.root() / "deleted.jpg").string()); }, std::nullopt,
     [](Sandbox&) { return kUnresolved; },
     [](Sandbox& b) { return std::optional((b.root() / "deleted.jpg").string()); }, unchanged_desktop},
};

class RestoreWallpaper : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreWallpaper, AnswersAndLeavesTheExpectedState) {
  const RestoreCase& c = GetParam();
  Sandbox box;
  // Set before arrange, so a restore that changes nothing can be told from one that sets a
  // picture.
  Sandbox::set_desktop(box.picture("desktop-now.jpg"));
  c.arrange(box);
  // A copy, because the row is const. Comparing an empty optional with a text is simply false, so
  // rows without a legacy path pass both replacements unchanged.
  std::optional<std::string> legacy = c.legacy_path;
  if (legacy == "@picture") legacy = legacy_link(box).string();
  if (legacy == "@text") legacy = box.picture("passwd", "root:x:0:0:root:/root:/bin/bash\n").string();

  auto restored = restore_original_wallpaper(box.app(), legacy);
  const std::string error = c.error(box);
  if (error.empty()) {
    EXPECT_TRUE(restored.ok()) << restored.error();
  } else {
    ASSERT_FALSE(restored.ok());
    EXPECT_EQ(restored.error(), error);
  }
  EXPECT_EQ(box.record_text(), c.record(box));
  EXPECT_EQ(Sandbox::desktop(), c.desktop(box));
  // Without a dark record (as an earlier version made them) both styles show the one picture.
  EXPECT_EQ(Sandbox::picture_uri("picture-uri-dark"), Sandbox::picture_uri());
  EXPECT_EQ(fs::exists(box.app_dir()), c.folder_exists_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreWallpaper, ::testing::ValuesIn(kRestoreCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(RestoreWallpaperOnce, UnknownFolder) {
  test::FakeApp nowhere;  // no per-user folder
  // "/tmp" is a folder, so checking the legacy path first would give a different error. This
  // answer shows that the per-user folder is looked up before it.
  auto restored = restore_original_wallpaper(nowhere, "/tmp");
  ASSERT_FALSE(restored.ok());
  EXPECT_EQ(restored.error(), "unknown path");
}

// The whole road: apply records the user's picture, restore brings it back and forgets it.
TEST(ApplyThenRestore, BringsBackTheUsersWallpaperOnce) {
  Sandbox box;
  save_overlay(box);
  Sandbox::set_desktop(users_picture(box));
  ASSERT_TRUE(apply_wallpaper_overlay(box.app()).ok());
  ASSERT_EQ(Sandbox::desktop(), canonical_text(box.overlay()));

  // With no legacy path, the record is the only place the picture can come from.
  auto restored = restore_original_wallpaper(box.app(), std::nullopt);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(Sandbox::desktop(), canonical_text(users_picture(box)));
  // symlink_status does not follow links, so even a dangling link left at the record's name would
  // fail this.
  EXPECT_FALSE(fs::exists(fs::symlink_status(box.record())));

  // The first restore used up the record, so a repeat has nothing to go back to and must say so.
  auto again = restore_original_wallpaper(box.app(), std::nullopt);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), kNoBackup);
}

// A desktop with a picture of its own for the dark style gets each style's picture back; a dark
// picture that no longer passes the path check gives way to the light one.
TEST(ApplyThenRestore, EachStyleGetsItsOwnPictureBack) {
  struct Case {
    const char* name;
    std::function<std::string(Sandbox&)> dark_uri;        // the dark style's setting before the apply
    std::function<std::string(Sandbox&)> dark_record;     // what the dark record holds
    std::function<std::string(Sandbox&)> dark_restored;   // the dark style's setting after the restore
  };
  // The apply records the link current.jpg, but the restore sets the file it leads to, so the
  // expected URI is built from the canonical path.
  auto light_restored = [](Sandbox& b) { return "file://" + canonical_text(users_picture(b)); };
  // Only "no picture" brings back an empty dark setting. A recorded dark picture that is deleted
  // or not local falls back to the light one and does not make the restore fail.
  const Case cases[] = {
      {"a picture of its own", [](Sandbox& b) { return "file://" + b.picture("night.jpg").string(); },
       [](Sandbox& b) { return (b.root() / "pictures/night.jpg").string(); },
       [](Sandbox& b) { return "file://" + canonical_text(b.root() / "pictures/night.jpg"); }},
      {"the light one", [](Sandbox& b) { return "file://" + users_picture(b).string(); },
       [](Sandbox& b) { return users_picture(b).string(); }, light_restored},
      {"no picture", [](Sandbox&) { return std::string(); }, [](Sandbox&) { return std::string(); },
       [](Sandbox&) { return std::string(); }},
      {"a picture deleted since", [](Sandbox& b) { return "file://" + (b.root() / "gone.jpg").string(); },
       [](Sandbox& b) { return (b.root() / "gone.jpg").string(); }, light_restored},
      {"a picture that is not a local file", [](Sandbox&) { return std::string("https://example.com/night.jpg"); },
       [](Sandbox&) { return std::string("https://example.com/night.jpg"); }, light_restored},
  };
  for (const auto& c : cases) {
    // Adds the row's name to failures in the loop, whose lines are the same for every row.
    SCOPED_TRACE(c.name);
    Sandbox box;
    save_overlay(box);
    Sandbox::set_desktop(users_picture(box));
    // Comes after set_desktop so that the dark key holds the row's own value, whatever set_desktop
    // wrote to it.
    Sandbox::set_picture_uri(c.dark_uri(box), "picture-uri-dark");
    ASSERT_TRUE(apply_wallpaper_overlay(box.app()).ok());
    const std::string overlay_uri = "file://" + canonical_text(box.overlay());
    EXPECT_EQ(Sandbox::picture_uri("picture-uri"), overlay_uri);
    EXPECT_EQ(Sandbox::picture_uri("picture-uri-dark"), overlay_uri);
    // The light record is what an earlier version reads: the path alone.
    EXPECT_EQ(box.record_text(), users_picture(box).string());
    EXPECT_EQ(box.dark_record_text(), c.dark_record(box));

    auto restored = restore_original_wallpaper(box.app(), std::nullopt);
    ASSERT_TRUE(restored.ok()) << restored.error();
    EXPECT_EQ(Sandbox::picture_uri("picture-uri"), light_restored(box));
    EXPECT_EQ(Sandbox::picture_uri("picture-uri-dark"), c.dark_restored(box));
    EXPECT_EQ(box.record_text(), std::nullopt);
    EXPECT_EQ(box.dark_record_text(), std::nullopt);
  }
}

// A file name that is not UTF-8 is kept as the desktop's URI, so the restore puts back exactly
// that file.
TEST(ApplyThenRestore, APathThatIsNotUtf8ComesBackExactly) {
  Sandbox box;
  save_overlay(box);
  // The bytes FF and FE occur in no UTF-8 text, so this name cannot be stored as plain text; a URI
  // can carry them escaped.
  const fs::path odd = box.picture("beach-\xff\xfe.jpg");
  Sandbox::set_desktop(odd);
  ASSERT_TRUE(apply_wallpaper_overlay(box.app()).ok());
  ASSERT_TRUE(box.record_text().has_value());
  // rfind with position 0 can match only at the start, which makes it a "starts with" test. The
  // ASSERT above it keeps the dereference valid.
  EXPECT_EQ(box.record_text()->rfind("file://", 0), 0u) << *box.record_text();
  EXPECT_EQ(box.dark_record_text(), box.record_text());

  auto restored = restore_original_wallpaper(box.app(), std::nullopt);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(Sandbox::desktop(), canonical_text(odd));
  EXPECT_EQ(Sandbox::picture_uri("picture-uri-dark"), Sandbox::picture_uri());
  EXPECT_EQ(box.record_text(), std::nullopt);
}

// The page says a lost record in a toast when the answer is exactly this text.
TEST(RecordLost, ThePageKnowsTheText) {
  const std::string page = read_file(YX_WALLPAPER_PAGE_MODULE);
  // The quotes are part of the search, so the page must hold the text as one whole double-quoted
  // literal, not inside a longer sentence.
  EXPECT_NE(page.find("\"" + std::string(kRecordLost) + "\""), std::string::npos);
}

TEST(ReadDesktopWallpaper, AnswersThePathOrTheEmptyText) {
  Sandbox box;
  // No picture is a successful answer with an empty path here; it is apply_wallpaper_overlay that
  // turns it into an error.
  Sandbox::set_picture_uri("");
  auto empty = os::current_wallpaper();
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_EQ(*empty, "");

  // Names that need escaping in a URI come back as the same path.
  const fs::path odd = box.picture("sea side #1 %20 ü.jpg");
  Sandbox::set_desktop(odd);
  auto path = os::current_wallpaper();
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(*path, odd.string());
}

TEST(SetDesktopWallpaper, ARelativePathIsRefusedAndNothingChanges) {
  Sandbox box;
  Sandbox::set_desktop(box.picture("kept.jpg"));
  // Read back from the setting rather than built from the path, so the last check compares like
  // with like.
  const std::string before = Sandbox::picture_uri();
  auto set = os::set_desktop_wallpaper("relative/pic.jpg");
  ASSERT_FALSE(set.ok());
  EXPECT_NE(set.error().find("relative/pic.jpg"), std::string::npos) << set.error();
  EXPECT_EQ(Sandbox::picture_uri(), before);
}

}  // namespace
}  // namespace yx::wallpaper
