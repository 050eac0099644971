// The user's desktop wallpaper setting.
//
// On Linux this is the GNOME desktop background in GSettings (org.gnome.desktop.background); on
// Windows the SPI desktop wallpaper. Both calls may run on any thread; nothing orders two callers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/result.h"

namespace yx::os {

// The current desktop wallpaper as a local path, or the empty text when no picture is set (an
// empty "picture-uri"). Fails with GLib's message when the schema is missing or the stored URI
// cannot be turned into a local path (not a file:// URI, for instance).
Result<std::string> current_wallpaper();

// The desktop's wallpaper pictures as texts that can be stored and later turned back into exactly
// the same paths (wallpaper_text_path). A text is the local path itself when that path is UTF-8
// (as current_wallpaper answers it), otherwise the setting's own file:// URI, which keeps every
// byte of the path escaped. The empty text stands for no picture.
struct WallpaperSetting {
  std::string light;                // the picture of the light style ("picture-uri"; Windows' one)
  std::optional<std::string> dark;  // the dark style's ("picture-uri-dark"); none where the desktop
                                    // keeps a single wallpaper; a picture that is not a local file
                                    // is kept as its URI
};

// Reads both pictures as above. Fails with GLib's message when the schema is missing or the light
// picture is not a local file (an https:// URI, for instance).
Result<WallpaperSetting> current_wallpaper_setting();

// The path a text of WallpaperSetting names: a file:// URI decoded to its local path, any other
// text taken as the UTF-8 path itself. Fails with GLib's message for a URI that is not a local file.
Result<std::filesystem::path> wallpaper_text_path(const std::string& text);

// Makes `path` the desktop wallpaper: writes its file:// URI to "picture-uri" and, where the
// schema has it, "picture-uri-dark" (`dark` instead, when given: an empty `dark` sets no picture
// there), in one change, and flushes the settings backend. Windows has one wallpaper and ignores
// `dark`. Paths are passed as given; callers hand in canonical paths. Fails with GLib's message (a
// relative path cannot become a URI), or with "desktop wallpaper setting {key} is not writable";
// nothing is written then.
Status set_desktop_wallpaper(const std::filesystem::path& path,
                             const std::optional<std::filesystem::path>& dark = std::nullopt);

}  // namespace yx::os
