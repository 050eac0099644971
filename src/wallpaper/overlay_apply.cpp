// Applying the overlay as the desktop wallpaper and bringing the user's own wallpaper back.
#include "common/utf8.h"
#include "os/desktop_wallpaper.h"
#include "os/file_ops.h"
#include "os/wallpaper_files.h"
#include "wallpaper/file_names.h"
#include "wallpaper/path_checks.h"
#include "wallpaper/wallpaper.h"

namespace yx::wallpaper {

namespace fs = std::filesystem;

namespace {

// A path from UTF-8 text (the desktop setting and the record hold UTF-8); on Windows a plain
// std::string would be taken byte by byte.
fs::path path_from_utf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

constexpr const char* kRecordNotRegular = "wallpaper backup record is not a regular file";

// Whether `current` already names the overlay. Either side failing to resolve only means the
// question cannot be answered, so it counts as "no".
bool is_overlay(const fs::path& app_dir, const std::string& current) {
  auto overlay = os::canonical_path(app_dir / kOverlayFileName);
  if (!overlay) return false;
  auto wallpaper = os::canonical_path(path_from_utf8(current));
  return wallpaper && *overlay == *wallpaper;
}

// Writes the user's current wallpaper to the record, once. Answers ok, without writing, when the
// wallpaper is the overlay itself or another apply made the record meanwhile.
Status record_current_wallpaper(const fs::path& app_dir, const fs::path& record) {
  auto current = os::current_wallpaper();
  if (!current) return std::move(current).take_failure();
  if (current->empty()) return fail("current wallpaper path is empty; refusing to apply overlay");
  if (is_overlay(app_dir, *current)) return {};

  // The check guards what a restore will later set; the record keeps the text as the desktop
  // reported it.
  if (auto checked = validate_wallpaper_path(path_from_utf8(*current)); !checked) return std::move(checked).take_failure();

  const auto* data = reinterpret_cast<const std::uint8_t*>(current->data());
  Status created = os::create_file_exclusive(record, {data, current->size()});
  if (created.ok() || os::is_already_exists(created.code())) return {};
  return created;
}

// The path to restore: the record's text when there is a record, else the legacy path.
struct RestoreSource {
  std::string path;
  bool from_record = false;
};

Result<RestoreSource> choose_restore_source(const fs::path& record, std::optional<std::string> legacy_path) {
  auto kind = os::name_kind(record);
  if (!kind) return std::move(kind).take_failure();
  switch (*kind) {
    case os::NameKind::regular: {
      auto text = os::read_file_no_follow(record);
      if (!text) return std::move(text).take_failure();
      if (!is_valid_utf8(*text)) return fail("stream did not contain valid UTF-8");
      return RestoreSource{std::move(*text), true};
    }
    case os::NameKind::missing:
      if (!legacy_path) return fail("no original wallpaper backup was found");
      return RestoreSource{std::move(*legacy_path), false};
    case os::NameKind::directory:
    case os::NameKind::symlink:
    case os::NameKind::other:
      break;
  }
  return fail(kRecordNotRegular);
}

}  // namespace

Status apply_wallpaper_overlay(const platform::AppHandle& app) {
  auto dir = app.app_data_dir();
  if (!dir) return std::move(dir).take_failure();
  if (auto made = os::create_directories(*dir); !made) return made;

  const auto record = *dir / kRecordFileName;
  auto kind = os::name_kind(record);
  if (!kind) return std::move(kind).take_failure();
  if (*kind == os::NameKind::missing) {
    if (auto recorded = record_current_wallpaper(*dir, record); !recorded) return recorded;
  } else if (*kind != os::NameKind::regular) {
    return fail(kRecordNotRegular);
  }

  auto overlay = resolve_overlay_file(*dir);
  if (!overlay) return std::move(overlay).take_failure();
  return os::set_desktop_wallpaper(*overlay);
}

Status restore_original_wallpaper(const platform::AppHandle& app, std::optional<std::string> legacy_path) {
  auto dir = app.app_data_dir();
  if (!dir) return std::move(dir).take_failure();

  const auto record = *dir / kRecordFileName;
  auto source = choose_restore_source(record, std::move(legacy_path));
  if (!source) return std::move(source).take_failure();

  auto wallpaper = validate_wallpaper_path(path_from_utf8(source->path));
  if (!wallpaper) return std::move(wallpaper).take_failure();
  if (auto set = os::set_desktop_wallpaper(*wallpaper); !set) return set;

  if (source->from_record) return os::remove_file(record);
  return {};
}

}  // namespace yx::wallpaper
