/*
 * Strict version parsing, the text form of a content security policy, and the lookup that decides
 * whether a window's page may call a command; the three share no state.
 */
#include "platform/config.h"

#include <algorithm>
#include <charconv>

namespace yx::platform {

std::optional<SemVer> SemVer::parse(std::string_view text) {
  SemVer v;
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    if (p == end || *p < '0' || *p > '9') return std::nullopt;
    // "1.02.3" is refused here, while a single zero as in "1.0.3" passes.
    if (*p == '0' && p + 1 != end && p[1] >= '0' && p[1] <= '9') return std::nullopt;  // no leading zeros
    auto [next, ec] = std::from_chars(p, end, *parts[i]);
    // A number too large for 64 bits ends here instead of wrapping.
    if (ec != std::errc()) return std::nullopt;
    p = next;
    if (i < 2) {
      if (p == end || *p != '.') return std::nullopt;
      ++p;
    }
  }
  // Anything after the third number refuses the text, so "1.2.3-beta" is not a version here.
  if (p != end) return std::nullopt;
  return v;
}

std::string csp_text(const std::vector<CspDirective>& directives) {
  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const auto& s : d.sources) {
      out += ' ';
      out += s;
    }
  }
  return out;
}

bool PermissionAuthority::allows(std::string_view command, std::string_view window_label, bool local_page) const {
  if (!local_page || window_label.empty()) return false;
  auto it = grants_.find(command);
  if (it == grants_.end()) return false;
  return std::find(it->second.begin(), it->second.end(), window_label) != it->second.end();
}

}  // namespace yx::platform
