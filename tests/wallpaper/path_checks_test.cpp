// The checks on wallpaper paths and on the overlay file, against real files.
#include "wallpaper/path_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "sandbox.h"
#include "common/utf8.h"

namespace yx::wallpaper {
namespace {

using test_support::Sandbox;
namespace fs = std::filesystem;

// The system's text for ENOENT. The cases put their own prefix before it through std::string, as
// two C strings cannot be joined with "+".
constexpr const char* kMissing = "No such file or directory (os error 2)";

TEST(ValidateWallpaperPath, AcceptsExistingLocalFilesAndAnswersTheirCanonicalPath) {
  Sandbox box;
  const fs::path pic = box.picture("sea.jpg");
  fs::create_directory_symlink(box.root() / "pictures", box.root() / "linked-folder");
  fs::create_symlink(pic, box.root() / "link.jpg");

  struct Case { const char* name; fs::path input; };
  const Case cases[] = {
      {"plain path", pic},
      {"link to the file", box.root() / "link.jpg"},
      {"folder reached through a link", box.root() / "linked-folder" / "sea.jpg"},
      {"dot segments", box.root() / "pictures" / "." / ".." / "pictures" / "sea.jpg"},
  };
  // Four spellings of one file must give one answer. The expected side is canonical as well, so
  // the test still holds when the Sandbox root itself lies behind a link.
  for (const auto& c : cases) {
    auto checked = validate_wallpaper_path(c.input);
    ASSERT_TRUE(checked.ok()) << c.name << ": " << checked.error();
    EXPECT_EQ(*checked, fs::canonical(pic)) << c.name;
  }
}

TEST(ValidateWallpaperPath, TakesARelativePathFromTheCurrentFolder) {
  Sandbox box;
  const fs::path pic = box.picture("rel.png");
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process. It is changed only around the call and put
  // back before the ASSERT, which could otherwise return early and leave later tests in this
  // folder.
  fs::current_path(box.root());
  auto checked = validate_wallpaper_path("pictures/rel.png");
  fs::current_path(before);
  ASSERT_TRUE(checked.ok()) << checked.error();
  EXPECT_EQ(*checked, fs::canonical(pic));
}

TEST(ValidateWallpaperPath, RefusesWhatIsNotAnExistingRegularFile) {
  Sandbox box;
  fs::create_directories(box.root() / "folder");
  fs::create_symlink(box.root() / "nowhere.png", box.root() / "dangling.png");
  // A pipe exists and resolves but is not a regular file. Opening one can block until the other
  // end is opened, so it has to be refused by its type.
  ASSERT_EQ(::mkfifo((box.root() / "pipe").c_str(), 0600), 0);

  struct Case { const char* name; fs::path input; std::string error; };
  // What exists but is of the wrong kind gets one text; what cannot be resolved gets the system's
  // reason. The length 6 keeps the NUL and the "x" in the last path: without it the text would end
  // at "/tmp", an existing folder, and test something else.
  const Case cases[] = {
      {"folder", box.root() / "folder", "wallpaper path must resolve to an existing file"},
      {"pipe", box.root() / "pipe", "wallpaper path must resolve to an existing file"},
      {"missing file", box.root() / "gone.png", std::string("wallpaper path could not be resolved: ") + kMissing},
      {"dangling link", box.root() / "dangling.png", std::string("wallpaper path could not be resolved: ") + kMissing},
      {"empty path", "", std::string("wallpaper path could not be resolved: ") + kMissing},
      {"embedded NUL", std::string("/tmp\0x", 6),
       "wallpaper path could not be resolved: Invalid argument (os error 22)"},
  };
  for (const auto& c : cases) {
    auto checked = validate_wallpaper_path(c.input);
    ASSERT_FALSE(checked.ok()) << c.name;
    EXPECT_EQ(checked.error(), c.error) << c.name;
  }
}

TEST(ResolveOverlayFile, AcceptsOnlyTheFolderOwnOverlay) {
  Sandbox box;
  fs::create_directories(box.app_dir());
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is resolved.
  std::ofstream(box.overlay()) << "png";

  auto direct = resolve_overlay_file(box.app_dir());
  ASSERT_TRUE(direct.ok()) << direct.error();
  EXPECT_EQ(*direct, fs::canonical(box.overlay()));

  // The per-user folder reached through a link still passes: both sides are compared canonical.
  fs::create_directory_symlink(box.app_dir(), box.root() / "app-link");
  // The path given names app-link, but the answer must lie in the real folder, the same as for the
  // direct call.
  auto via_link = resolve_overlay_file(box.root() / "app-link");
  ASSERT_TRUE(via_link.ok()) << via_link.error();
  EXPECT_EQ(*via_link, fs::canonical(box.overlay()));
}

TEST(ResolveOverlayFile, RefusesAnythingElseAtTheOverlayName) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as none of the lambdas captures anything.
    void (*arrange)(Sandbox&);
    std::string error;
  };
  // The rows follow the checks: the folder resolves, the overlay resolves, it is a regular file,
  // and it is the folder's own file of that name. Each row meets the conditions before the one it
  // breaks.
  const Case cases[] = {
      {"no folder", [](Sandbox&) {},
       std::string("app data directory could not be resolved: ") + kMissing},
      {"no overlay", [](Sandbox& b) { fs::create_directories(b.app_dir()); },
       std::string("wallpaper overlay does not exist: ") + kMissing},
      {"overlay is a folder", [](Sandbox& b) { fs::create_directories(b.overlay()); },
       "wallpaper overlay must be an existing file"},
      {"overlay links to a file elsewhere",
       [](Sandbox& b) {
         fs::create_directories(b.app_dir());
         // The target is an existing regular file, so only its place outside the per-user folder
         // can cause the refusal.
         fs::create_symlink(b.picture("elsewhere.png"), b.overlay());
       },
       "wallpaper overlay is not the app-owned generated file"},
      {"overlay links to a differently named file in the folder",
       [](Sandbox& b) {
         fs::create_directories(b.app_dir());
         std::ofstream(b.app_dir() / "Wallpaper-Overlay.png") << "png";
         // The relative target is read from the link's own folder, so it leads to the file just
         // written. Being in the right folder is not enough: the resolved name has to match too,
         // including upper and lower case.
         fs::create_symlink("Wallpaper-Overlay.png", b.overlay());
       },
       "wallpaper overlay is not the app-owned generated file"},
      {"dangling overlay link",
       [](Sandbox& b) {
         fs::create_directories(b.app_dir());
         // Resolving follows the link to a missing target, so this gives the same error as having
         // no overlay at all.
         fs::create_symlink(b.root() / "nowhere.png", b.overlay());
       },
       std::string("wallpaper overlay does not exist: ") + kMissing},
  };
  for (const auto& c : cases) {
    Sandbox box;
    c.arrange(box);
    auto resolved = resolve_overlay_file(box.app_dir());
    ASSERT_FALSE(resolved.ok()) << c.name;
    EXPECT_EQ(resolved.error(), c.error) << c.name;
  }
}

TEST(Utf8, AcceptsWellFormedTextAndRefusesEverythingElse) {
  struct Case { std::string bytes; bool valid; };
  // Overlong forms spell a character in more bytes than it needs: C0 AF and E0 80 AF both decode
  // to 2F, "/". The upper limit is tested from both sides: F4 8F BF BF is U+10FFFF and passes, F4
  // 90 80 80 would be U+110000 and fails.
  const Case cases[] = {
      {"", true},
      {"/home/ana/Bilder/Strand.jpg", true},
      {"/home/zoë/写真/🌊.png", true},
      {"\xC3", false},              // truncated two-byte form
      {"\xC0\xAF", false},          // overlong "/"
      {"\xE0\x80\xAF", false},      // overlong "/"
      {"\xED\xA0\x80", false},      // surrogate U+D800
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xF0\x9F\x8C", false},      // truncated four-byte form
      {"\xFF\xFE", false},
      {"ok\x80", false},            // stray continuation byte
      {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", true},  // U+FFFF and U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

}  // namespace
}  // namespace yx::wallpaper
