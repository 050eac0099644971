// The user's desktop wallpaper setting.
//
// On Linux this is the GNOME desktop background in GSettings (org.gnome.desktop.background); on
// Windows the SPI desktop wallpaper. Both calls may run on any thread; nothing orders two callers.
#pragma once

#include <filesystem>
#include <string>

#include "common/result.h"

namespace yx::os {

// The current desktop wallpaper as a local path, or the empty text when no picture is set (an
// empty "picture-uri"). Fails with GLib's message when the schema is missing or the stored URI
// cannot be turned into a local path (not a file:// URI, for instance).
Result<std::string> current_wallpaper();

// Makes `path` the desktop wallpaper: writes its file:// URI to "picture-uri" and, where the
// schema has it, "picture-uri-dark", in one change, and flushes the settings backend. The path is
// passed as given; callers hand in canonical paths. Fails with GLib's message (a relative path
// cannot become a URI), or with "desktop wallpaper setting {key} is not writable"; nothing is
// written then.
Status set_desktop_wallpaper(const std::filesystem::path& path);

}  // namespace yx::os
