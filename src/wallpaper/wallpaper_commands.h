// The wallpaper commands, on the asynchronous pool. The first three are the main page's:
//   save_wallpaper_png {bytes: [u8]}          stores the painted overlay (bytes streamed, never a tree)
//   apply_wallpaper_overlay                   makes it the desktop wallpaper
//   restore_original_wallpaper {legacyPath?}  brings the user's own wallpaper back
//   get_current_wallpaper                     the desktop wallpaper's path; granted to no page
// Bodies and texts: wallpaper/wallpaper.h and os/desktop_wallpaper.h.
#pragma once

#include "platform/command_registry.h"

namespace yx::wallpaper {

void add_wallpaper_commands(platform::CommandRegistry& commands);

}  // namespace yx::wallpaper
