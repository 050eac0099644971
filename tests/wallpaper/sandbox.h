// A throwaway world for the wallpaper tests: a temporary folder holding the per-user folder and
// some pictures, and the desktop background setting in a private GSettings key file (the test
// binary points GSettings at it before its first use; see sandbox.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_app.h"
#include "support/temp_dir.h"

namespace yx::wallpaper::test_support {

namespace fs = std::filesystem;
using test::read_file;

// The 8-byte PNG signature followed by `size - 8` bytes of filler (size >= 8).
std::vector<std::uint8_t> png_bytes(std::size_t size, std::uint8_t filler = 0x42);

class Sandbox {
 public:
  Sandbox();  // a fresh temporary root; the per-user folder does not exist yet
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const fs::path& root() const { return root_.path(); }
  const fs::path& app_dir() const { return app_dir_; }  // root/data/app.yoxel.vorlane (nested)
  fs::path overlay() const { return app_dir_ / "wallpaper-overlay.png"; }
  fs::path record() const { return app_dir_ / "wallpaper-backup.path"; }
  fs::path dark_record() const { return app_dir_ / "wallpaper-backup-dark.path"; }
  test::FakeApp& app() { return app_; }

  // Creates root/pictures/<name> holding `content` and answers its path.
  fs::path picture(const std::string& name, const std::string& content = "picture");

  // Writes the record with exactly these bytes, creating the per-user folder.
  void write_record(const std::string& bytes);
  // The record's (or the dark record's) bytes when it is a regular file, std::nullopt otherwise.
  std::optional<std::string> record_text() const;
  std::optional<std::string> dark_record_text() const;

  // The desktop background setting, raw.
  static void set_picture_uri(const std::string& uri, const char* key = "picture-uri");
  static std::string picture_uri(const char* key = "picture-uri");
  // Sets the desktop wallpaper to a path through the same call the program uses (the dark style's
  // to `dark` when given).
  static void set_desktop(const fs::path& path, const std::optional<fs::path>& dark = std::nullopt);
  // The desktop wallpaper as the program reads it (fails the test on an error).
  static std::string desktop();

 private:
  test::TempDir root_{"yx-wallpaper"};
  fs::path app_dir_;
  test::FakeApp app_;
};

}  // namespace yx::wallpaper::test_support
