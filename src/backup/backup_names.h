// The names of backup files and the text forms of their paths.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace yx::backup {

// The database's file name in the per-user folder.
inline constexpr std::string_view kDatabaseFileName = "vorlane.db";

// The label made safe for a file name: one ASCII byte per Unicode scalar value of `label` (UTF-8).
// "A"-"Z" become lower case; "a"-"z", "0"-"9" and "-" stay; everything else (space, punctuation,
// "_", ".", "/", "\", control characters, every non-ASCII character, and each byte of malformed
// UTF-8) becomes "-". No trimming, no merging of repeated "-", no length limit; "" stays "".
std::string sanitize_backup_label(std::string_view label);

// "vorlane.pre-v{version}.bak": the backup taken before migrating to `target_version`.
std::string version_backup_name(std::uint32_t target_version);

// "vorlane.{cleaned label}-{unix seconds}.bak": the backup taken before a labelled change.
std::string labelled_backup_name(std::string_view cleaned_label, std::uint64_t unix_seconds);

// The path as UTF-8 text for a page. Bytes that are not well-formed UTF-8 each become U+FFFD, so
// the answer can always be sent as a JSON string.
std::string path_text(const std::filesystem::path& path);

}  // namespace yx::backup
