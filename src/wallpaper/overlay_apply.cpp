// Applying the overlay as the desktop wallpaper and bringing the user's own wallpaper back.
#include "common/utf8.h"
#include "os/desktop_wallpaper.h"
#include "os/file_ops.h"
#include "wallpaper/file_names.h"
#include "wallpaper/path_checks.h"
#include "wallpaper/picture_signature.h"
#include "wallpaper/wallpaper.h"

namespace yx::wallpaper {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRecordNotRegular = "wallpaper backup record is not a regular file";
constexpr const char* kNotAPicture = "wallpaper path must lead to a picture file";

// Whether `current` (a text of os::WallpaperSetting) already names the overlay. Either side failing
// to resolve only means the question cannot be answered, so it counts as "no".
bool is_overlay(const fs::path& app_dir, const std::string& current) {
  auto overlay = os::canonical_path(app_dir / kOverlayFileName);
  if (!overlay) return false;
  auto path = os::wallpaper_text_path(current);
  if (!path) return false;
  auto wallpaper = os::canonical_path(*path);
  return wallpaper && *overlay == *wallpaper;
}

// The path a recorded text names, checked as every path from data is before it becomes the
// wallpaper (validate_wallpaper_path).
Result<fs::path> checked_picture(const std::string& text) {
  auto path = os::wallpaper_text_path(text);
  if (!path) return std::move(path).take_failure();
  return validate_wallpaper_path(*path);
}

// Records are written whole (beside their name, flushed, renamed into place), so a record is either
// missing or complete whatever ends the program. `existing` keeps a record another apply made.
Status write_record(const fs::path& record, const std::string& text, os::Existing existing) {
  return os::write_file_atomically(record, std::as_bytes(std::span(text)), existing);
}

// Writes the user's current wallpaper to the records, once. Answers whether it recorded (or another
// apply did meanwhile); false, without writing, when the wallpaper is the overlay itself. A light
// picture that could not be put back later (not a local file, or a path that fails the check) is
// refused: applying without a way back would lose the user's wallpaper. The dark-style picture is
// recorded as it is; one that fails the check at restore gives way to the light one.
Result<bool> record_current_wallpaper(const fs::path& app_dir, const fs::path& record) {
  auto current = os::current_wallpaper_setting();
  if (!current) return std::move(current).take_failure();
  if (current->light.empty()) return fail("current wallpaper path is empty; refusing to apply overlay");
  if (is_overlay(app_dir, current->light)) return false;

  // The check guards what a restore will later set; the records keep the texts as the desktop
  // reported them.
  if (auto checked = checked_picture(current->light); !checked) return std::move(checked).take_failure();

  // A dark record left by an apply that ended before its record was made is replaced.
  if (current->dark) {
    if (Status dark = write_record(app_dir / kDarkRecordFileName, *current->dark, os::Existing::replace); !dark)
      return std::move(dark).take_failure();
  }
  Status created = write_record(record, current->light, os::Existing::keep);
  // Another apply made the record just now.
  if (created.ok() || os::is_already_exists(created.code())) return true;
  return std::move(created).take_failure();
}

// The pictures to restore: the records' texts when there is a record, else the legacy path.
struct RestoreSource {
  std::string light;
  std::optional<std::string> dark;  // none: the dark style gets the light picture too
  bool from_record = false;
};

Result<std::string> read_record(const fs::path& record) {
  auto text = os::read_file_no_follow(record);
  if (!text) return std::move(text).take_failure();
  if (!is_valid_utf8(*text)) return fail("stream did not contain valid UTF-8");
  return std::move(*text);
}

// The light record's text; nothing when the record holds no usable text (empty, or bytes that are
// not text: left by a crash of an earlier version between creating and writing it, or damaged
// since), in which case both records are removed, so it is taken as missing and never kept.
// Fails with the I/O error text when it cannot be read (the record stays: a later try may read it).
Result<std::optional<std::string>> usable_record(const fs::path& app_dir) {
  auto text = os::read_file_no_follow(app_dir / kRecordFileName);
  if (!text) return std::move(text).take_failure();
  if (!text->empty() && is_valid_utf8(*text)) return std::optional<std::string>(std::move(*text));
  (void)os::remove_file(app_dir / kDarkRecordFileName);
  if (Status removed = os::remove_file(app_dir / kRecordFileName); !removed) return std::move(removed).take_failure();
  return std::optional<std::string>();
}

// A legacy path comes from a settings value, not from the desktop: besides the path check it must
// lead to a picture file, told by its first bytes.
Result<fs::path> checked_legacy_picture(const std::string& text) {
  auto path = checked_picture(text);
  if (!path) return path;
  auto head = os::read_file_start(*path, kPictureHeadBytes);
  if (!head) return fail("wallpaper path could not be read: " + head.error());
  if (!looks_like_picture(*head)) return fail(kNotAPicture);
  return path;
}

Result<RestoreSource> choose_restore_source(const fs::path& app_dir, std::optional<std::string> legacy_path) {
  const fs::path record = app_dir / kRecordFileName;
  auto kind = os::name_kind(record);
  if (!kind) return std::move(kind).take_failure();
  bool record_lost = false;
  switch (*kind) {
    case os::NameKind::regular: {
      auto light = usable_record(app_dir);
      if (!light) return std::move(light).take_failure();
      if (!*light) {
        record_lost = true;
        break;
      }
      RestoreSource source{std::move(**light), std::nullopt, true};
      const fs::path dark_record = app_dir / kDarkRecordFileName;
      auto dark_kind = os::name_kind(dark_record);
      if (!dark_kind) return std::move(dark_kind).take_failure();
      if (*dark_kind == os::NameKind::regular) {
        auto dark = read_record(dark_record);
        if (!dark) return std::move(dark).take_failure();
        source.dark = std::move(*dark);
      } else if (*dark_kind != os::NameKind::missing) {
        return fail(kRecordNotRegular);
      }
      return source;
    }
    case os::NameKind::missing:
      break;
    case os::NameKind::directory:
    case os::NameKind::symlink:
    case os::NameKind::other:
      return fail(kRecordNotRegular);
  }
  if (legacy_path) return RestoreSource{std::move(*legacy_path), std::nullopt, false};
  return fail(record_lost ? std::string(kRecordLost) : std::string("no original wallpaper backup was found"));
}

}  // namespace

Status apply_wallpaper_overlay(const platform::AppHandle& app) {
  auto dir = app.app_data_dir();
  if (!dir) return std::move(dir).take_failure();
  if (auto made = os::create_directories(*dir); !made) return made;

  const auto record = *dir / kRecordFileName;
  auto kind = os::name_kind(record);
  if (!kind) return std::move(kind).take_failure();
  bool record_lost = false;
  if (*kind == os::NameKind::regular) {
    auto text = usable_record(*dir);
    if (!text) return std::move(text).take_failure();
    record_lost = !*text;
  } else if (*kind != os::NameKind::missing) {
    return fail(kRecordNotRegular);
  }
  if (*kind == os::NameKind::missing || record_lost) {
    auto recorded = record_current_wallpaper(*dir, record);
    if (!recorded) return std::move(recorded).take_failure();
    // The desktop shows the overlay already: the picture the lost record held is gone.
    if (*recorded) record_lost = false;
  }

  auto overlay = resolve_overlay_file(*dir);
  if (!overlay) return std::move(overlay).take_failure();
  if (auto set = os::set_desktop_wallpaper(*overlay); !set) return set;
  if (record_lost) return fail(std::string(kRecordLost));
  return {};
}

Status restore_original_wallpaper(const platform::AppHandle& app, std::optional<std::string> legacy_path) {
  auto dir = app.app_data_dir();
  if (!dir) return std::move(dir).take_failure();

  auto source = choose_restore_source(*dir, std::move(legacy_path));
  if (!source) return std::move(source).take_failure();

  auto wallpaper = source->from_record ? checked_picture(source->light) : checked_legacy_picture(source->light);
  if (!wallpaper) return std::move(wallpaper).take_failure();
  std::optional<fs::path> dark;
  if (source->dark && source->dark->empty()) {
    dark = fs::path();  // the dark style had no picture
  } else if (source->dark) {
    // A dark picture that no longer passes (a file since deleted, one that is not a local file)
    // gives way to the light one, which did.
    if (auto checked = checked_picture(*source->dark)) dark = std::move(*checked);
  }
  if (auto set = os::set_desktop_wallpaper(*wallpaper, dark); !set) return set;

  if (!source->from_record) return {};
  if (auto removed = os::remove_file(*dir / kRecordFileName); !removed) return removed;
  // Without its record a dark record is a harmless leftover that the next apply replaces.
  if (source->dark) (void)os::remove_file(*dir / kDarkRecordFileName);
  return {};
}

}  // namespace yx::wallpaper
