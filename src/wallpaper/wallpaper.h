// The desktop wallpaper overlay: the painted overlay image is stored in the per-user folder, made
// the desktop wallpaper, and the user's own wallpaper is remembered once and brought back later.
//
// The bodies of the wallpaper commands (wallpaper_commands.h). Each runs on a worker thread of the
// asynchronous pool and answers null (an ok Status) or one error text for the page. No lock orders
// two bodies running at once; the record of the user's wallpaper is published without replacing
// anything, so concurrent applies record it once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/app_handle.h"

namespace yx::wallpaper {

// Stores `bytes` unchanged as "wallpaper-overlay.png" in the per-user folder, creating the folder
// with its missing parents and replacing an earlier image in one step (written beside it, flushed,
// renamed over it), so the file is always a whole image.
// Fails, with nothing written:
//   "wallpaper PNG exceeds the 25 MB limit"  more than 26,214,400 bytes
//   "wallpaper data is not a PNG"            under 8 bytes or no PNG signature
//   "unknown path"                           the per-user folder cannot be determined
//   the I/O error text                       the folder cannot be created, the file not written
//                                            (a folder at the overlay's name: "Is a directory")
//   "wallpaper overlay path must not be a symbolic link"   a link is at the overlay's name
//   "wallpaper overlay must be an existing file"           a device, pipe or socket is at that name
// Fails after writing: a text of the overlay-file check (see resolve_overlay_file in
// wallpaper/path_checks.h).
Status save_wallpaper_png(const platform::AppHandle& app, std::span<const std::uint8_t> bytes);

// The answer of both operations below when the record of the user's wallpaper held no usable text
// (empty, or bytes that are not text) and the wallpaper it stood for cannot be known any more. The
// record has been removed; the page says so, since switching the overlay off cannot bring that
// wallpaper back.
inline constexpr std::string_view kRecordLost =
    "wallpaper backup record was empty or unreadable and was removed: the wallpaper before the overlay is not known";

// Makes the stored overlay the desktop wallpaper (of both the light and the dark style). When no
// record "wallpaper-backup.path" exists yet, the current wallpaper is read first and, unless it
// already is the overlay, checked and recorded exactly as read: the light (or only) picture in
// that record, the dark-style picture, where the desktop keeps one apart, in
// "wallpaper-backup-dark.path" (file_names.h). Records are written whole (beside their name,
// flushed, renamed into place); an existing record is never changed. A record with no usable text
// counts as missing and is replaced; when the desktop already shows the overlay, so that nothing
// can be recorded in its place, the overlay is set and kRecordLost answered.
// Creates the per-user folder with its missing parents.
// Fails: "unknown path"; the I/O error text; "wallpaper backup record is not a regular file"
// (a folder or link at the record's name); the desktop setting's message (also for a picture that
// is not a local file, which could not be put back); "current wallpaper path is empty; refusing
// to apply overlay"; a text of the wallpaper-path check for the light picture (no record is made);
// a text of the overlay-file check (a record made stays); the desktop setting's message when
// setting fails (the record stays); kRecordLost.
Status apply_wallpaper_overlay(const platform::AppHandle& app);

// Brings back the user's wallpaper: the pictures in the records when the record exists (legacy_path
// is then ignored), each style's to its own picture (a record without a dark record, or a dark
// picture that fails the path check, sets both styles to the light picture), otherwise
// `legacy_path`, used unchanged, for both; a legacy path must also lead to a picture file, told by
// its first bytes (picture_signature.h). A record with no usable text counts as missing and is
// removed. Each path is checked and its canonical form set; the records used are removed
// afterwards. Never creates the per-user folder.
// Fails: "unknown path"; "wallpaper backup record is not a regular file"; "no original wallpaper
// backup was found" (no record, no legacy path), or kRecordLost when the record was there but
// held no usable text; the I/O error text when a record cannot be read, or "stream did not
// contain valid UTF-8" for a dark record; a text of the wallpaper-path check; "wallpaper path
// could not be read: {I/O error text}" or "wallpaper path must lead to a picture file" for a legacy
// path; the desktop setting's message; the I/O error text of removing the record, answered after
// the wallpaper was set (the records stay, so a repeat tries again).
Status restore_original_wallpaper(const platform::AppHandle& app, std::optional<std::string> legacy_path);

}  // namespace yx::wallpaper
