// The wallpaper overlay on the Win32 seam: SPI desktop wallpaper, canonical paths from
// GetFinalPathNameByHandleW, the network-path refusal and the overlay and record files.
//
// Not reproducible under wine, so not tested here: symbolic links and junctions (CreateSymbolicLinkW
// is a stub that creates nothing; host links are invisible as links), mapped network drives, and
// SPI_SETDESKWALLPAPER's refusal of a missing file (wine stores any path).
#include <windows.h>

#include <gtest/gtest.h>

#include "os/os_error.h"
#include "os/desktop_wallpaper.h"
#include "os/file_ops.h"
#include "support/temp_dir.h"
#include "support/fake_app.h"
#include "wallpaper/path_checks.h"
#include "wallpaper/wallpaper.h"

namespace yx::wallpaper {
namespace {

namespace fs = std::filesystem;
using test::FakeApp;
using test::read_file;
using test::TempDir;
using test::write_file;

constexpr const char* kNetworkRefusal = "network and UNC wallpaper paths are not allowed";

// Only the signature is real; the rest is filler, so this passes a check of the first bytes but is
// no picture. The size must be at least 8, or the copy would write past the end.
std::vector<std::uint8_t> png(std::size_t size) {
  std::vector<std::uint8_t> bytes(size, 0x42);
  const std::uint8_t signature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  std::copy(std::begin(signature), std::end(signature), bytes.begin());
  return bytes;
}

// A failed ASSERT leaves only this helper; the calling test is marked as failed but goes on.
void set_desktop(const fs::path& path) { ASSERT_TRUE(os::set_desktop_wallpaper(path).ok()); }

// ASSERT macros need a function that returns void, so a failed read is noted with EXPECT and an
// empty text is returned.
std::string desktop() {
  auto current = os::current_wallpaper();
  EXPECT_TRUE(current.ok()) << current.error();
  return current.ok() ? *current : std::string();
}

// UTF-8 text of a path, as the desktop setting is reported.
std::string utf8(const fs::path& path) {
  // u8string gives UTF-8 whatever the system's code page is. Its char8_t units are copied one by
  // one into a plain string for the comparisons.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A local wallpaper path must pass the path check for the tests below to mean anything: one that
// is refused (the check once took every verbatim \\?\C:\ path for a relative one) fails here first.
#define ASSERT_PATHS_ARE_ACCEPTED(file)                                  \
  do {                                                                   \
    auto accepted = validate_wallpaper_path(file);                       \
    ASSERT_TRUE(accepted.ok()) << "a local path is refused: " << accepted.error(); \
  } while (false)

// Each test gets its own root, with the application's folder and the pictures apart below it. The
// desktop wallpaper, however, is a setting that all tests share, so a test has to set it before
// relying on it.
class WallpaperWin : public ::testing::Test {
 protected:
  TempDir root{"yx-wallpaper"};
  // Built from root, and itself passed to app, so the three members must stay in this order. It is
  // only a name: the folder is not created here, and some tests depend on its absence.
  fs::path app_dir = root / L"Roaming" / L"app.yoxel.vorlane";
  FakeApp app{app_dir};

  // A JPEG by its first bytes (what a legacy path is checked by).
  fs::path picture(const std::wstring& name) {
    fs::create_directories(root / L"pictures");
    // The length is given because the bytes contain a NUL, at which the string would otherwise
    // end: four marker bytes, the NUL, 0x10 and "JFIF" make 10.
    write_file(root / L"pictures" / name, std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10));
    return root / L"pictures" / name;
  }
};

TEST_F(WallpaperWin, TheDesktopSettingKeepsTheExactPathAndClearsToEmpty) {
  // The emoji lies outside the range of a single UTF-16 unit: it is a surrogate pair in the path
  // and four bytes in UTF-8. The setting has to survive both conversions.
  const fs::path pic = picture(L"sch\u00F6ne \U0001F600 Aussicht.png");
  set_desktop(pic);
  EXPECT_EQ(desktop(), utf8(pic));
  set_desktop(L"");
  EXPECT_EQ(desktop(), "");
}

// Shares with either slash, the verbatim UNC form and device names must all end in the same
// message, so the user sees one reason for them.
TEST_F(WallpaperWin, NetworkPathsAreRefusedByTheirText) {
  for (const wchar_t* path : {L"\\\\server\\share\\pic.jpg", L"//server/share/pic.jpg",
                              L"\\\\?\\UNC\\server\\share\\pic.jpg", L"\\\\.\\COM1"}) {
    auto checked = validate_wallpaper_path(path);
    ASSERT_FALSE(checked.ok()) << fs::path(path).string();
    EXPECT_EQ(checked.error(), kNetworkRefusal);
  }
}

TEST_F(WallpaperWin, LocalSpellingsOfOneFileGiveTheSameVerbatimCanonicalPath) {
  const fs::path pic = picture(L"pic.jpg");
  ASSERT_PATHS_ARE_ACCEPTED(pic);
  auto plain = validate_wallpaper_path(pic);
  ASSERT_TRUE(plain.ok()) << plain.error();
  // The canonical form carries the verbatim prefix, so code that compares paths must canonicalise
  // both sides first.
  EXPECT_TRUE(plain->native().starts_with(L"\\\\?\\")) << plain->string();

  // Three spellings of one file are compared: the plain path, the same with forward slashes and
  // the same with a verbatim prefix. All must give an equal result.
  std::wstring forward = pic.native();
  std::replace(forward.begin(), forward.end(), L'\\', L'/');
  const std::wstring verbatim = L"\\\\?\\" + pic.native();
  for (const std::wstring& spelling : {forward, verbatim}) {
    auto same = validate_wallpaper_path(spelling);
    ASSERT_TRUE(same.ok()) << same.error();
    EXPECT_EQ(*same, *plain);
  }

  // A relative path is taken from the current folder.
  const fs::path before = fs::current_path();
  fs::current_path(root / L"pictures");
  auto relative = validate_wallpaper_path(L"pic.jpg");
  // The current folder belongs to the whole process. It is put back before the assertions, so that
  // a failure cannot leave later tests in a folder that is about to be removed.
  fs::current_path(before);
  ASSERT_TRUE(relative.ok()) << relative.error();
  EXPECT_EQ(*relative, *plain);
}

TEST_F(WallpaperWin, FoldersAndMissingFilesAreNotWallpapers) {
  ASSERT_PATHS_ARE_ACCEPTED(picture(L"pic.jpg"));
  // The folder has a picture's extension, so the name alone cannot make it pass.
  fs::create_directories(root / L"folder.jpg");
  auto folder = validate_wallpaper_path(root / L"folder.jpg");
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), "wallpaper path must resolve to an existing file");

  auto missing = validate_wallpaper_path(root / L"missing.jpg");
  ASSERT_FALSE(missing.ok());
  // A path that cannot be resolved gets another message than one that resolves to a folder, with
  // the system's text after it.
  EXPECT_EQ(missing.error(), "wallpaper path could not be resolved: " + os::os_error_text(ERROR_FILE_NOT_FOUND));
}

// Walks through the obstacles in the order in which they are met: no application folder, no
// overlay, a folder at its name, a file in another letter case, and at last the proper file. Each
// obstacle is cleared before the next, so every failure has one cause.
TEST_F(WallpaperWin, TheOverlayMustBeTheAppsOwnRegularFile) {
  auto no_folder = resolve_overlay_file(app_dir);
  ASSERT_FALSE(no_folder.ok());
  EXPECT_EQ(no_folder.error().rfind("app data directory could not be resolved: ", 0), 0u) << no_folder.error();

  fs::create_directories(app_dir);
  auto absent = resolve_overlay_file(app_dir);
  ASSERT_FALSE(absent.ok());
  EXPECT_EQ(absent.error(), "wallpaper overlay does not exist: " + os::os_error_text(ERROR_FILE_NOT_FOUND));

  fs::create_directory(app_dir / L"wallpaper-overlay.png");
  auto folder = resolve_overlay_file(app_dir);
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), "wallpaper overlay must be an existing file");
  // Must go before the next step, which creates the same name in another letter case; the two
  // would collide.
  fs::remove(app_dir / L"wallpaper-overlay.png");

  // The file system finds the name in any letter case; the canonical path spells it as stored.
  write_file(app_dir / L"Wallpaper-Overlay.png", "png");
  // The lookup succeeds, but the stored spelling differs from the expected name, and that
  // comparison is exact. A file that merely answers to the name is not accepted as the app's own.
  auto other_case = resolve_overlay_file(app_dir);
  ASSERT_FALSE(other_case.ok());
  EXPECT_EQ(other_case.error(), "wallpaper overlay is not the app-owned generated file");
  fs::remove(app_dir / L"Wallpaper-Overlay.png");

  write_file(app_dir / L"wallpaper-overlay.png", "png");
  auto own = resolve_overlay_file(app_dir);
  ASSERT_TRUE(own.ok()) << own.error();
  EXPECT_EQ(own->filename(), L"wallpaper-overlay.png");
  EXPECT_TRUE(own->native().starts_with(L"\\\\?\\"));
}

TEST_F(WallpaperWin, SaveReplacesThePngWholeAndRefusesAFolderAtItsName) {
  // The application's folder does not exist yet, so saving has to create it.
  ASSERT_TRUE(save_wallpaper_png(app, png(4000)).ok());
  EXPECT_EQ(fs::file_size(app_dir / L"wallpaper-overlay.png"), 4000u);
  ASSERT_TRUE(save_wallpaper_png(app, png(100)).ok());  // replaced, not appended to
  EXPECT_EQ(fs::file_size(app_dir / L"wallpaper-overlay.png"), 100u);
  std::vector<fs::path> beside;
  for (const auto& entry : fs::directory_iterator(app_dir)) beside.push_back(entry.path().filename());
  // The overlay is the only entry, so no temporary file of either save was left beside it.
  EXPECT_EQ(beside, std::vector<fs::path>{L"wallpaper-overlay.png"});

  fs::remove(app_dir / L"wallpaper-overlay.png");
  // A folder in the overlay's place cannot be replaced by a file; saving must report that and not
  // remove the folder.
  fs::create_directory(app_dir / L"wallpaper-overlay.png");
  auto refused = save_wallpaper_png(app, png(100));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), os::os_error_text(ERROR_ACCESS_DENIED));
}

// Follows the whole cycle: the user's wallpaper is set, the overlay saved and applied, applied
// again, and the first wallpaper restored from the record. The overlay has to be saved before it
// can be applied.
TEST_F(WallpaperWin, ApplyRecordsTheUsersWallpaperOnceAndRestoreBringsItBack) {
  const fs::path users = picture(L"beach.jpg");
  ASSERT_PATHS_ARE_ACCEPTED(users);
  set_desktop(users);
  ASSERT_TRUE(save_wallpaper_png(app, png(64)).ok());

  auto applied = apply_wallpaper_overlay(app);
  ASSERT_TRUE(applied.ok()) << applied.error();
  // The record keeps the path as the desktop reported it, not its canonical form.
  EXPECT_EQ(read_file(app_dir / L"wallpaper-backup.path"), utf8(users));
  auto overlay = resolve_overlay_file(app_dir);
  ASSERT_TRUE(overlay.ok());
  // The desktop is given the overlay's canonical path, so it is compared with the resolved file
  // and not with app_dir's spelling.
  EXPECT_EQ(desktop(), utf8(*overlay));

  // A second apply keeps the record even though the desktop now shows something else.
  set_desktop(picture(L"other.jpg"));
  // If the second apply wrote a new record, the user's own wallpaper would be lost: restore would
  // then bring back whatever was on the desktop last.
  ASSERT_TRUE(apply_wallpaper_overlay(app).ok());
  EXPECT_EQ(read_file(app_dir / L"wallpaper-backup.path"), utf8(users));
  EXPECT_EQ(desktop(), utf8(*overlay));

  // The record has precedence over the legacy path passed in, which is not used while a record
  // exists.
  auto restored = restore_original_wallpaper(app, "C:\\ignored\\legacy.jpg");
  ASSERT_TRUE(restored.ok()) << restored.error();
  // Restore sets the canonical path, so the desktop's text now differs from the one recorded and
  // has to be compared with the canonical form.
  auto canonical_users = validate_wallpaper_path(users);
  ASSERT_TRUE(canonical_users.ok());
  EXPECT_EQ(desktop(), utf8(*canonical_users));
  // The record is used up by a successful restore, which lets a later apply record the wallpaper
  // of that time.
  EXPECT_FALSE(fs::exists(app_dir / L"wallpaper-backup.path"));

  // With neither a record nor a legacy path there is nothing to go back to, and that is an error
  // rather than a silent success.
  auto again = restore_original_wallpaper(app, std::nullopt);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "no original wallpaper backup was found");
}

TEST_F(WallpaperWin, ApplyRefusesAnEmptyDesktopAndAFolderAsTheRecord) {
  set_desktop(L"");
  ASSERT_TRUE(save_wallpaper_png(app, png(64)).ok());
  auto empty = apply_wallpaper_overlay(app);
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(), "current wallpaper path is empty; refusing to apply overlay");
  // The refusal must come before the record is written, or a later restore would read an empty
  // path.
  EXPECT_FALSE(fs::exists(app_dir / L"wallpaper-backup.path"));

  // A folder at the record's name stops both directions. The desktop is still empty here, yet
  // apply names the record, so the record is looked at first. Restore must not fall back to the
  // legacy path either.
  fs::create_directory(app_dir / L"wallpaper-backup.path");
  for (auto result : {apply_wallpaper_overlay(app), restore_original_wallpaper(app, "C:\\legacy.jpg")}) {
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "wallpaper backup record is not a regular file");
  }
}

// The overlay is in place, so only the wallpaper on the desktop can cause the refusal. Recording
// it would leave a path that the path check rejects when it is to be restored.
TEST_F(WallpaperWin, ApplyWithANetworkWallpaperMakesNoRecord) {
  set_desktop(L"\\\\fileserver\\pictures\\team.jpg");
  ASSERT_TRUE(save_wallpaper_png(app, png(64)).ok());
  auto applied = apply_wallpaper_overlay(app);
  ASSERT_FALSE(applied.ok());
  EXPECT_EQ(applied.error(), kNetworkRefusal);
  EXPECT_FALSE(fs::exists(app_dir / L"wallpaper-backup.path"));
}

// Without a record the legacy path is used, after the same path check as any other. The
// application's folder is absent before and must still be absent afterwards, so looking for a
// record may not create it.
TEST_F(WallpaperWin, RestoreFromALegacyPathKeepsNoRecordAndNeedsNoFolder) {
  const fs::path legacy = picture(L"legacy.jpg");
  ASSERT_PATHS_ARE_ACCEPTED(legacy);
  auto restored = restore_original_wallpaper(app, utf8(legacy));
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_FALSE(fs::exists(app_dir));
  auto canonical = validate_wallpaper_path(legacy);
  ASSERT_TRUE(canonical.ok());
  EXPECT_EQ(desktop(), utf8(*canonical));
}

// The record holds the path as UTF-8 and the desktop reports UTF-8 text; both become paths again
// in the portable code. This fails where that code turns UTF-8 text into a path with
// std::filesystem::path(std::string), which on Windows takes each byte for one character instead
// of decoding UTF-8 (fs::u8path or a char8_t string decodes it).
TEST_F(WallpaperWin, AWallpaperWithANonAsciiNameIsRecordedAndRestored) {
  // The umlaut takes two bytes in UTF-8 and each of the two Japanese characters three, so reading
  // byte by byte would give a longer, wrong name and the file would not be found.
  const fs::path users = picture(L"Str\u00E4nde \u65E5\u672C.jpg");
  ASSERT_PATHS_ARE_ACCEPTED(users);
  set_desktop(users);
  ASSERT_TRUE(save_wallpaper_png(app, png(64)).ok());
  auto applied = apply_wallpaper_overlay(app);
  ASSERT_TRUE(applied.ok()) << applied.error();
  EXPECT_EQ(read_file(app_dir / L"wallpaper-backup.path"), utf8(users));
  auto restored = restore_original_wallpaper(app, std::nullopt);
  ASSERT_TRUE(restored.ok()) << restored.error();
  // Only the names are compared, because the restored path has the canonical spelling of its
  // folders.
  EXPECT_EQ(fs::u8path(desktop()).filename(), users.filename());
}

TEST(WallpaperFilesWin, CanonicalPathsAreVerbatimFinalPathsAndNetworkPathsAreNeverOpened) {
  TempDir dir{"yx-canonical-\xC3\x85"};
  write_file(dir / L"Pic.JPG", "picture");
  auto canonical = os::canonical_path(dir / L"pic.jpg");  // found in any letter case
  ASSERT_TRUE(canonical.ok()) << canonical.error();
  EXPECT_TRUE(canonical->native().starts_with(L"\\\\?\\")) << canonical->string();
  EXPECT_EQ(canonical->filename(), L"Pic.JPG");  // spelt as stored

  std::wstring forward = (dir / L"Pic.JPG").native();
  std::replace(forward.begin(), forward.end(), L'\\', L'/');
  // The canonical path is among the spellings, so making it canonical a second time must change
  // nothing.
  for (const fs::path& spelling : {fs::path(forward), fs::path(L"\\\\?\\" + (dir / L"Pic.JPG").native()), *canonical})
    EXPECT_EQ(os::canonical_path(spelling).value(), *canonical) << spelling.string();

  auto facts = os::file_facts(*canonical);
  ASSERT_TRUE(facts.ok()) << facts.error();
  EXPECT_TRUE(facts->regular);
  EXPECT_FALSE(facts->on_network_fs);
  // Asking about a folder succeeds; it is merely not a regular file.
  EXPECT_FALSE(os::file_facts(dir.path()).value().regular);

  EXPECT_EQ(os::canonical_path(dir / L"missing").error(), os::os_error_text(ERROR_FILE_NOT_FOUND));
  // Names under .invalid are reserved and do not resolve, so opening this path could only fail.
  // That canonical_path succeeds and returns it unchanged shows that it was judged by its text;
  // file_facts must recognise the share in the same way.
  const fs::path share = L"\\\\no-such-server.invalid\\share\\pic.jpg";
  EXPECT_EQ(os::canonical_path(share).value(), share);
  auto share_facts = os::file_facts(share);
  ASSERT_TRUE(share_facts.ok());
  EXPECT_TRUE(share_facts->on_network_fs);
}

// With Existing::keep the first write creates the record and the second is refused with an
// "already exists" code, leaving the first text whole. A caller can take that code as a sign that
// a record is already there.
TEST(WallpaperFilesWin, RecordWritesKeepWhatIsThereAndReadsDoNotFollowTheName) {
  TempDir dir{"yx-record"};
  const std::string text = "C:\\Users\\J\xC3\xB6rg\\pic.jpg";
  // Only a view of text, which must stay unchanged until the write is done.
  const auto bytes = std::as_bytes(std::span(text));
  EXPECT_TRUE(os::write_file_atomically(dir / L"record", bytes, os::Existing::keep).ok());
  const std::string other = "C:\\other.jpg";
  auto again = os::write_file_atomically(dir / L"record", std::as_bytes(std::span(other)), os::Existing::keep);
  EXPECT_TRUE(os::is_already_exists(again.code()));
  auto read = os::read_file_no_follow(dir / L"record");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, text);

  auto kind = os::name_kind(dir / L"record");
  ASSERT_TRUE(kind.ok());
  EXPECT_EQ(*kind, os::NameKind::regular);
  // An absent name is an answer, not an error, and it makes no difference whether the file or its
  // parent folder is missing. Callers can thus tell "no record" from a failed look.
  for (const auto& missing : {dir / L"absent", dir / L"absent-folder" / L"record"}) {
    auto absent = os::name_kind(missing);
    ASSERT_TRUE(absent.ok()) << absent.error();
    EXPECT_EQ(*absent, os::NameKind::missing);
  }
  EXPECT_EQ(os::name_kind(dir.path()).value(), os::NameKind::directory);
}

}  // namespace
}  // namespace yx::wallpaper
