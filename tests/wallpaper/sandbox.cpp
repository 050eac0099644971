/*
 * Builds the temporary world the wallpaper tests run in: files under a root of their own, and the
 * desktop background setting reached both raw and through the program's own calls. The folders
 * belong to one Sandbox, but the GSettings object is shared by the whole process, so a URI set by
 * one test stays for the next until something sets it again. The environment must be in place
 * before background() first runs.
 */
#include "sandbox.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "os/desktop_wallpaper.h"

namespace yx::wallpaper::test_support {
namespace {

// Points GSettings at a key file in a temporary home before anything in the process touches GLib
// (GLib reads these variables once), so the tests never change the real desktop.
struct PrivateSettings {
  test::TempDir home{"yx-wallpaper-home"};
  PrivateSettings() {
    ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  }
};
const PrivateSettings private_settings;

GSettings* background() {
  // Created on first use and kept until the process ends; g_settings_new aborts the process when
  // the schema is not installed.
  static GSettings* settings = g_settings_new("org.gnome.desktop.background");
  return settings;
}

}  // namespace

std::vector<std::uint8_t> png_bytes(std::size_t size, std::uint8_t filler) {
  std::vector<std::uint8_t> bytes(size, filler);
  const std::uint8_t signature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  std::copy(signature, signature + std::min<std::size_t>(8, size), bytes.begin());
  return bytes;
}

// Members are built in declaration order, so root_ must stay declared before app_dir_, and
// app_dir_ before app_.
Sandbox::Sandbox() : app_dir_(root_ / "data" / "app.yoxel.vorlane"), app_(app_dir_) {}

fs::path Sandbox::picture(const std::string& name, const std::string& content) {
  fs::create_directories(root_ / "pictures");
  fs::path path = root_ / "pictures" / name;
  test::write_file(path, content);
  return path;
}

void Sandbox::write_record(const std::string& bytes) {
  fs::create_directories(app_dir_);
  test::write_file(record(), bytes);
}

namespace {
std::optional<std::string> regular_file_text(const fs::path& path) {
  // symlink_status does not follow links, so a link to a regular file gives std::nullopt, as a
  // missing file does.
  if (!fs::is_regular_file(fs::symlink_status(path))) return std::nullopt;
  return read_file(path);
}
}  // namespace

std::optional<std::string> Sandbox::record_text() const { return regular_file_text(record()); }
std::optional<std::string> Sandbox::dark_record_text() const { return regular_file_text(dark_record()); }

void Sandbox::set_picture_uri(const std::string& uri, const char* key) {
  ASSERT_TRUE(g_settings_set_string(background(), key, uri.c_str()));
  // Writes may still be queued when the setter returns; this waits until they are done.
  g_settings_sync();
}

std::string Sandbox::picture_uri(const char* key) {
  gchar* value = g_settings_get_string(background(), key);
  std::string text = value;
  g_free(value);
  return text;
}

void Sandbox::set_desktop(const fs::path& path, const std::optional<fs::path>& dark) {
  auto set = os::set_desktop_wallpaper(path, dark);
  ASSERT_TRUE(set.ok()) << set.error();
}

std::string Sandbox::desktop() {
  auto current = os::current_wallpaper();
  EXPECT_TRUE(current.ok()) << current.error();
  return current.ok() ? *current : std::string("<error>");
}

}  // namespace yx::wallpaper::test_support
