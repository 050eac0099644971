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

}  // namespace

Result<std::string> current_wallpaper() {
  std::lock_guard lock(settings_mutex);
  auto schema = background_schema();
  if (!schema) return std::move(schema).take_failure();
  SettingsPtr settings = open_settings(schema->get());
  CharPtr uri(g_settings_get_string(settings.get(), kPictureKey));
  if (!uri || *uri == '\0') return std::string();
  GError* raw_error = nullptr;
  CharPtr path(g_filename_from_uri(uri.get(), nullptr, &raw_error));
  ErrorPtr error(raw_error);
  if (!path) return fail(error ? error->message : "invalid wallpaper URI");
  return std::string(path.get());
}

Status set_desktop_wallpaper(const std::filesystem::path& path) {
  std::lock_guard lock(settings_mutex);
  auto schema = background_schema();
  if (!schema) return std::move(schema).take_failure();
  GError* raw_error = nullptr;
  CharPtr uri(g_filename_to_uri(path.c_str(), nullptr, &raw_error));
  ErrorPtr error(raw_error);
  if (!uri) return fail(error ? error->message : "invalid wallpaper path");

  SettingsPtr settings = open_settings(schema->get());
  const bool has_dark = g_settings_schema_has_key(schema->get(), kDarkPictureKey);
  for (const char* key : {kPictureKey, kDarkPictureKey}) {
    if (key == kDarkPictureKey && !has_dark) continue;
    if (!g_settings_is_writable(settings.get(), key))
      return fail(std::string("desktop wallpaper setting ") + key + " is not writable");
  }
  // Both keys change together, so a desktop watching them never sees light and dark disagree.
  g_settings_delay(settings.get());
  g_settings_set_string(settings.get(), kPictureKey, uri.get());
  if (has_dark) g_settings_set_string(settings.get(), kDarkPictureKey, uri.get());
  g_settings_apply(settings.get());
  g_settings_sync();
  return {};
}

}  // namespace yx::os
