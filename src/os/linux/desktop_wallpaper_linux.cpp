// The desktop wallpaper as the GNOME desktop background setting.
#include <gio/gio.h>

#include <memory>
#include <mutex>

#include "os/desktop_wallpaper.h"

namespace yx::os {
namespace {

constexpr const char* kSchema = "org.gnome.desktop.background";
constexpr const char* kPictureKey = "picture-uri";
constexpr const char* kDarkPictureKey = "picture-uri-dark";  // GNOME 42 and later

struct GObjectUnref { void operator()(gpointer p) const { g_object_unref(p); } };
struct GFree { void operator()(gpointer p) const { g_free(p); } };
struct GErrorFree { void operator()(GError* e) const { g_error_free(e); } };
struct SchemaUnref { void operator()(GSettingsSchema* s) const { g_settings_schema_unref(s); } };

using SettingsPtr = std::unique_ptr<GSettings, GObjectUnref>;
using SchemaPtr = std::unique_ptr<GSettingsSchema, SchemaUnref>;
using CharPtr = std::unique_ptr<gchar, GFree>;
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Looks the schema up first: g_settings_new aborts the process on a schema that is not installed.
Result<SchemaPtr> background_schema() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();  // not owned
  GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, kSchema, TRUE) : nullptr;
  if (!schema) return fail(std::string("Settings schema '") + kSchema + "' is not installed");
  return SchemaPtr(schema);
}

// The wallpaper commands run on worker threads, possibly two at once; GSettings' backends are not
// safe for concurrent writers (the key-file backend crashes), so every access goes one at a time.
std::mutex settings_mutex;

SettingsPtr open_settings(GSettingsSchema* schema) {
  return SettingsPtr(g_settings_new_full(schema, nullptr, nullptr));
}

// The local path of a file:// URI, or GLib's message.
Result<std::string> uri_path(const char* uri) {
  GError* raw_error = nullptr;
  CharPtr path(g_filename_from_uri(uri, nullptr, &raw_error));
  ErrorPtr error(raw_error);
  if (!path) return fail(error ? error->message : "invalid wallpaper URI");
  return std::string(path.get());
}

// The file:// URI of a path, or GLib's message.
Result<std::string> path_uri(const std::filesystem::path& path) {
  GError* raw_error = nullptr;
  CharPtr uri(g_filename_to_uri(path.c_str(), nullptr, &raw_error));
  ErrorPtr error(raw_error);
  if (!uri) return fail(error ? error->message : "invalid wallpaper path");
  return std::string(uri.get());
}

// One key's picture as a text of WallpaperSetting. A picture that is not a local file fails, or,
// with `keep_other_uris`, is kept as its URI.
Result<std::string> picture_text(GSettings* settings, const char* key, bool keep_other_uris) {
  CharPtr uri(g_settings_get_string(settings, key));
  if (!uri || *uri == '\0') return std::string();
  auto path = uri_path(uri.get());
  if (!path && keep_other_uris) return std::string(uri.get());
  if (!path) return path;
  // A file name in another encoding would not survive as UTF-8 text: the URI keeps its bytes.
  if (!g_utf8_validate(path->data(), static_cast<gssize>(path->size()), nullptr)) return std::string(uri.get());
  return path;
}

}  // namespace

Result<std::string> current_wallpaper() {
  std::lock_guard lock(settings_mutex);
  auto schema = background_schema();
  if (!schema) return std::move(schema).take_failure();
  SettingsPtr settings = open_settings(schema->get());
  CharPtr uri(g_settings_get_string(settings.get(), kPictureKey));
  if (!uri || *uri == '\0') return std::string();
  return uri_path(uri.get());
}

Result<WallpaperSetting> current_wallpaper_setting() {
  std::lock_guard lock(settings_mutex);
  auto schema = background_schema();
  if (!schema) return std::move(schema).take_failure();
  SettingsPtr settings = open_settings(schema->get());
  WallpaperSetting setting;
  auto light = picture_text(settings.get(), kPictureKey, false);
  if (!light) return std::move(light).take_failure();
  setting.light = std::move(*light);
  if (g_settings_schema_has_key(schema->get(), kDarkPictureKey)) {
    auto dark = picture_text(settings.get(), kDarkPictureKey, true);
    if (!dark) return std::move(dark).take_failure();
    setting.dark = std::move(*dark);
  }
  return setting;
}

Result<std::filesystem::path> wallpaper_text_path(const std::string& text) {
  if (!text.starts_with("file://")) return std::filesystem::path(text);
  auto path = uri_path(text.c_str());
  if (!path) return std::move(path).take_failure();
  return std::filesystem::path(std::move(*path));
}

Status set_desktop_wallpaper(const std::filesystem::path& path, const std::optional<std::filesystem::path>& dark) {
  std::lock_guard lock(settings_mutex);
  auto schema = background_schema();
  if (!schema) return std::move(schema).take_failure();
  auto uri = path_uri(path);
  if (!uri) return std::move(uri).take_failure();
  // Without a dark picture of its own the dark style shows the same; an empty one shows none.
  auto dark_uri = !dark ? uri : dark->empty() ? Result<std::string>(std::string()) : path_uri(*dark);
  if (!dark_uri) return std::move(dark_uri).take_failure();

  SettingsPtr settings = open_settings(schema->get());
  const bool has_dark = g_settings_schema_has_key(schema->get(), kDarkPictureKey);
  for (const char* key : {kPictureKey, kDarkPictureKey}) {
    if (key == kDarkPictureKey && !has_dark) continue;
    if (!g_settings_is_writable(settings.get(), key))
      return fail(std::string("desktop wallpaper setting ") + key + " is not writable");
  }
  // Both keys change together, so a desktop watching them never sees light and dark disagree.
  g_settings_delay(settings.get());
  g_settings_set_string(settings.get(), kPictureKey, uri->c_str());
  if (has_dark) g_settings_set_string(settings.get(), kDarkPictureKey, dark_uri->c_str());
  g_settings_apply(settings.get());
  g_settings_sync();
  return {};
}

}  // namespace yx::os
