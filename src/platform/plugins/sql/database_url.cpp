/*
 * Turns a page's database address into a path inside one folder, working on the text alone. The
 * scheme is stripped first, and what remains must pass the plain-name check before it is joined to
 * the folder.
 */
#include "platform/plugins/sql/database_url.h"

#include <string>

namespace yx::platform::sql {

namespace {

constexpr std::string_view kScheme = "sqlite:";

bool is_plain_file_name(std::string_view name) {
  if (name.empty()) return false;
  if (name.find("..") != std::string_view::npos) return false;
  // The length 3 is given because the literal would otherwise end at its NUL.
  if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
  // A drive-qualified name ("C:x.db") is absolute enough on Windows to leave the folder.
  if (name.size() >= 2 && name[1] == ':') return false;
  return true;
}

}  // namespace

Result<std::filesystem::path> resolve_database_url(const std::filesystem::path& folder,
                                                    std::string_view url) {
  if (!url.starts_with(kScheme)) return fail("unsupported database address: " + std::string(url));
  std::string_view name = url.substr(kScheme.size());
  if (!is_plain_file_name(name)) return fail("invalid database name: " + std::string(name));
  return folder / std::filesystem::path(std::string(name));
}

}  // namespace yx::platform::sql
