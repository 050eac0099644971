// Answering the web views' requests for the program's own pages out of the embedded asset table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/asset_table.h"
#include "platform/config.h"

namespace yx::platform {

struct AssetResponse {
  std::string key;           // the table key that answered
  std::string body;          // decompressed bytes
  std::string content_type;  // "text/html", "text/javascript", ...
  std::string csp;           // the Content-Security-Policy header; empty for anything but a page
};

// The table key that answers a request path: one trailing "/" dropped, percent-escapes decoded,
// the leading "/" dropped, "" taken as "index.html"; then the key as is, with ".html", with
// "/index.html", and finally "index.html", so every unknown path answers the main page.
// nullopt only when not even the main page is in the table.
std::optional<std::string> resolve_asset_key(const AssetTable& table, std::string_view request_path);

// The content type of a key, by its extension.
std::string content_type_for(std::string_view key);

// The policy a page is served with: the configured directives, with the table's script hashes (and
// the page's own) added to script-src and its style hashes to style-src.
std::string page_policy(const AssetTable& table, std::string_view page_key, const std::vector<CspDirective>& policy);

// The whole answer for a request path. nullopt when nothing answers (a table without index.html)
// or the entry does not decompress (a build fault).
std::optional<AssetResponse> serve_asset(const AssetTable& table, std::string_view request_path,
                                         const std::vector<CspDirective>& policy);

}  // namespace yx::platform
