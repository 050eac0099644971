// Storing the overlay image: size and signature checks, the folder, and never writing through a
// link or into something that is not a regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>

#include "os/file_ops.h"
#include "os/wallpaper_files.h"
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
      // Nobody reads the pipe: the open must fail at once rather than wait for a reader.
      {"named pipe", [](Sandbox& b) { ASSERT_EQ(::mkfifo(b.overlay().c_str(), 0600), 0); },
       "No such device or address (os error 6)"},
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

// The write itself refuses a link, so one swapped in after the early look cannot redirect it.
TEST(OverwriteRegularFile, RefusesALinkAtTheNameWithoutTheEarlyLook) {
  Sandbox box;
  const fs::path target = box.picture("victim.txt", "precious");
  const fs::path name = box.root() / "overlay.png";
  fs::create_symlink(target, name);

  const auto bytes = png_bytes(16);
  auto written = os::overwrite_regular_file(name, bytes);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.code(), os::kLinkAtName);
  EXPECT_EQ(read_file(target), "precious");
}

// The exclusive create takes any name already there, a dangling link included, as taken, and
// creates nothing through it.
TEST(CreateFileExclusive, NeverWritesThroughOrOverAnExistingName) {
  Sandbox box;
  const fs::path existing = box.picture("record", "first");
  const fs::path dangling = box.root() / "dangling-record";
  fs::create_symlink(box.root() / "would-be-created", dangling);

  const auto bytes = png_bytes(16);
  EXPECT_TRUE(os::is_already_exists(os::create_file_exclusive(existing, bytes).code()));
  EXPECT_EQ(read_file(existing), "first");
  EXPECT_TRUE(os::is_already_exists(os::create_file_exclusive(dangling, bytes).code()));
  EXPECT_FALSE(fs::exists(box.root() / "would-be-created"));

  const fs::path fresh = box.root() / "fresh-record";
  ASSERT_TRUE(os::create_file_exclusive(fresh, bytes).ok());
  EXPECT_EQ(fs::file_size(fresh), bytes.size());
}

// A device node at the overlay's name opens fine; the check of the opened file refuses it.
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
