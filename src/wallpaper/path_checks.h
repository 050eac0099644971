// The checks every path passes before it becomes the desktop wallpaper.
#pragma once

#include <filesystem>

#include "common/result.h"

namespace yx::wallpaper {

// Admits a path that comes from data (a remembered wallpaper, a legacy setting) only when it leads
// to an existing, local, regular file, and answers that file's canonical path (links resolved; a
// relative path is taken from the current folder). Fails, checked in this order:
//   "wallpaper path could not be resolved: {I/O error text}"        missing, dangling link, ...
//   "wallpaper path metadata could not be read: {I/O error text}"
//   "network and UNC wallpaper paths are not allowed"               on a network file system
//   "wallpaper path did not resolve to an absolute path"
//   "wallpaper path must resolve to an existing file"               a folder, pipe, device
Result<std::filesystem::path> validate_wallpaper_path(const std::filesystem::path& path);

// Admits the overlay image only when it is the program's own "wallpaper-overlay.png" directly
// inside `app_dir` (the per-user folder as the path resolver gives it), and answers its canonical
// path. Fails, checked in this order:
//   "app data directory could not be resolved: {I/O error text}"
//   "wallpaper overlay does not exist: {I/O error text}"
//   "wallpaper overlay metadata could not be read: {I/O error text}"
//   "network and UNC wallpaper paths are not allowed"
//   "wallpaper overlay must be an existing file"                    a folder at the name
//   "wallpaper overlay is not the app-owned generated file"         a link leading elsewhere
Result<std::filesystem::path> resolve_overlay_file(const std::filesystem::path& app_dir);

}  // namespace yx::wallpaper
