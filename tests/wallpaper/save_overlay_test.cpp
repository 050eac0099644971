// Storing the overlay image: size and signature checks, the folder, and never writing through a
// link or into something that is not a regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>

#include "sandbox.h"
#include "wallpaper/file_names.h"
#include "wallpaper/wallpaper.h"

namespace yx::wallpaper {
namespace {

using test_support::png_bytes;
using test_support::read_file;
using test_support::Sandbox;
namespace fs = std::filesystem;

constexpr const char* kTooLarge = "wallpaper PNG exceeds the 25 MB limit";
constexpr const char* kNotPng = "wallpaper data is not a PNG";
constexpr const char* kLinkRefused = "wallpaper overlay path must not be a symbolic link";

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Each case saves onto a folder that already holds a longer, earlier overlay.
TEST(SaveOverlayPng, ChecksSizeAndSignatureBeforeTouchingTheFile) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string error;  // empty: stored
  };
  std::vector<std::uint8_t> oversized_non_png(kMaxOverlayBytes + 1, 0);
  std::vector<std::uint8_t> seven = png_bytes(8);
  seven.pop_back();
  const Case cases[] = {
      {"exactly the limit", png_bytes(kMaxOverlayBytes), ""},
      {"one byte over the limit", png_bytes(kMaxOverlayBytes + 1), kTooLarge},
      {"oversized and not a PNG", oversized_non_png, kTooLarge},
      {"empty", {}, kNotPng},
      {"seven signature bytes", seven, kNotPng},
      {"eight other bytes", bytes_of("GIF89a!!"), kNotPng},
      {"the bare signature", png_bytes(8), ""},
      {"an image shorter than the old one", png_bytes(9, 0x01), ""},
  };
  for (const auto& c : cases) {
    Sandbox box;
    fs::create_directories(box.app_dir());
    std::ofstream(box.overlay(), std::ios::binary) << "OLD-IMAGE-THAT-IS-LONGER";

    auto saved = save_wallpaper_png(box.app(), c.bytes);
    if (c.error.empty()) {
      ASSERT_TRUE(saved.ok()) << c.name << ": " << saved.error();
      EXPECT_EQ(fs::file_size(box.overlay()), c.bytes.size()) << c.name;
      EXPECT_TRUE(read_file(box.overlay()) == as_text(c.bytes)) << c.name;
    } else {
      ASSERT_FALSE(saved.ok()) << c.name;
      EXPECT_EQ(saved.error(), c.error) << c.name;
      EXPECT_EQ(read_file(box.overlay()), "OLD-IMAGE-THAT-IS-LONGER") << c.name;
    }
  }
}

TEST(SaveOverlayPng, CreatesTheMissingFolderWithItsParents) {
  Sandbox box;
  ASSERT_FALSE(fs::exists(box.app_dir().parent_path()));
  auto saved = save_wallpaper_png(box.app(), png_bytes(100));
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(fs::file_size(box.overlay()), 100u);
}

TEST(SaveOverlayPng, RefusesWhatIsNotARegularFileAtTheOverlayName) {
  struct Case {
    const char* name;
    void (*arrange)(Sandbox&);
    std::string error;
  };
  const Case cases[] = {
      {"link to a file elsewhere",
       [](Sandbox& b) { fs::create_symlink(b.picture("target.png", "TARGET"), b.overlay()); }, kLinkRefused},
      {"dangling link", [](Sandbox& b) { fs::create_symlink(b.root() / "pictures" / "target.png", b.overlay()); },
       kLinkRefused},
      {"folder", [](Sandbox& b) { fs::create_directories(b.overlay()); }, "Is a directory (os error 21)"},
      {"named pipe", [](Sandbox& b) { ASSERT_EQ(::mkfifo(b.overlay().c_str(), 0600), 0); },
       "wallpaper overlay must be an existing file"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    fs::create_directories(box.app_dir());
    c.arrange(box);
    const auto kind_before = fs::symlink_status(box.overlay()).type();

    auto saved = save_wallpaper_png(box.app(), png_bytes(64));
    ASSERT_FALSE(saved.ok()) << c.name;
    EXPECT_EQ(saved.error(), c.error) << c.name;
    EXPECT_EQ(fs::symlink_status(box.overlay()).type(), kind_before) << c.name;
    // A link's target is neither written nor created.
    const fs::path target = box.root() / "pictures" / "target.png";
    if (fs::exists(fs::symlink_status(target))) {
      EXPECT_EQ(read_file(target), "TARGET") << c.name;
    }
  }
}

// The image is replaced whole: written beside it and renamed over it, never cut and rewritten in
// place, so whoever reads the old picture (the desktop) keeps all of it, and a kill during the write
// leaves the old picture whole. Nothing is left beside it, and the picture is the user's alone.
TEST(SaveOverlayPng, ReplacesTheImageWholeNeverInPlace) {
  Sandbox box;
  fs::create_directories(box.app_dir());
  std::ofstream(box.overlay(), std::ios::binary) << "OLD-IMAGE";
  std::ifstream reader(box.overlay(), std::ios::binary);  // the desktop, showing the old picture

  auto saved = save_wallpaper_png(box.app(), png_bytes(64, 0x01));
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_TRUE(read_file(box.overlay()) == as_text(png_bytes(64, 0x01)));
  std::string old((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
  EXPECT_EQ(old, "OLD-IMAGE");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(box.app_dir())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"wallpaper-overlay.png"});
  EXPECT_EQ(fs::status(box.overlay()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A device node at the overlay's name is refused, and stays.
TEST(SaveOverlayPng, RefusesADeviceAtTheOverlayName) {
  Sandbox box;
  fs::create_directories(box.app_dir());
  if (::mknod(box.overlay().c_str(), S_IFCHR | 0600, ::makedev(1, 3)) != 0)  // like /dev/null
    GTEST_SKIP() << "creating a device node needs root";
  auto saved = save_wallpaper_png(box.app(), png_bytes(64));
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "wallpaper overlay must be an existing file");
  EXPECT_TRUE(fs::is_character_file(box.overlay()));
}

TEST(SaveOverlayPng, UnknownFolderTouchesNothing) {
  test::FakeApp nowhere;  // no per-user folder
  auto saved = save_wallpaper_png(nowhere, png_bytes(10));
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "unknown path");
}

TEST(SaveOverlayPng, AFileInThePlaceOfTheFolderAnswersTheSystemError) {
  Sandbox box;
  fs::create_directories(box.app_dir().parent_path());
  std::ofstream(box.app_dir()) << "not a folder";
  auto saved = save_wallpaper_png(box.app(), png_bytes(10));
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "Not a directory (os error 20)");
}

}  // namespace
}  // namespace yx::wallpaper
