/*
 * Answers a page request from the embedded asset table. `serve_asset` resolves the path to a table
 * key, decompresses that entry, and derives the content type and, for HTML, the policy from the
 * resolved key rather than from the requested path. Nothing is cached here, so each request
 * decompresses its entry again.
 */
#include "platform/asset_server.h"

namespace yx::platform {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX escapes into bytes (so a UTF-8 sequence comes out whole); a malformed escape stays
// as it is.
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Both digits must lie within the text, so a trailing "%4" is copied unchanged.
    if (in[i] == '%' && i + 2 < in.size()) {
      int hi = hex_value(in[i + 1]), lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // "%2F" gives 2 * 16 + 15 = 47, a "/". The output is not decoded a second time: "%2541"
        // becomes "%41".
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += in[i];
  }
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::optional<std::string> resolve_asset_key(const AssetTable& table, std::string_view request_path) {
  std::string_view path = request_path;
  // The trailing slash goes before decoding and the leading one after it, so an escaped slash at
  // the end stays part of the key.
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  std::string_view p = decoded;
  if (!p.empty() && p.front() == '/') p.remove_prefix(1);
  std::string base = p.empty() ? std::string("index.html") : std::string(p);

  // The first hit wins. "/settings" tries "/settings", "/settings.html", "/settings/index.html"
  // and then "/index.html".
  for (const std::string& candidate :
       {"/" + base, "/" + base + ".html", "/" + base + "/index.html", std::string("/index.html")}) {
    if (find_asset(table, candidate)) return candidate;
  }
  return std::nullopt;
}

std::string content_type_for(std::string_view key) {
  struct Type {
    std::string_view ext, type;
  };
  static constexpr Type kTypes[] = {
      {".html", "text/html"},      {".js", "text/javascript"}, {".mjs", "text/javascript"},
      {".css", "text/css"},        {".svg", "image/svg+xml"},  {".woff2", "font/woff2"},
      {".woff", "font/woff"},      {".json", "application/json"}, {".png", "image/png"},
      {".ico", "image/x-icon"},    {".txt", "text/plain"},
  };
  // The comparison is case-sensitive, so ".JS" falls through to the generic type.
  for (const auto& t : kTypes)
    if (ends_with(key, t.ext)) return std::string(t.type);
  return "application/octet-stream";
}

// Works on a copy, leaving the configured policy unchanged. Hashes go just to directives already
// present; a missing script-src or style-src is not created.
std::string page_policy(const AssetTable& table, std::string_view page_key, const std::vector<CspDirective>& policy) {
  std::vector<CspDirective> directives = policy;
  auto add = [&](std::string_view directive, CspHashKind kind) {
    for (auto& d : directives) {
      if (d.name != directive) continue;
      for (std::size_t i = 0; i < table.global_hash_count; ++i)
        if (table.global_hashes[i].kind == kind) d.sources.emplace_back(table.global_hashes[i].source);
      for (std::size_t i = 0; i < table.page_hash_count; ++i) {
        const PageHashes& page = table.page_hashes[i];
        if (page.page != page_key) continue;
        for (std::size_t j = 0; j < page.count; ++j)
          if (page.hashes[j].kind == kind) d.sources.emplace_back(page.hashes[j].source);
      }
    }
  };
  add("script-src", CspHashKind::Script);
  add("style-src", CspHashKind::Style);
  return csp_text(directives);
}

std::optional<AssetResponse> serve_asset(const AssetTable& table, std::string_view request_path,
                                         const std::vector<CspDirective>& policy) {
  auto key = resolve_asset_key(table, request_path);
  if (!key) return std::nullopt;
  // Cannot be null, because `resolve_asset_key` found this key in the same table.
  const AssetEntry* entry = find_asset(table, *key);
  auto body = decompress_asset(*entry);
  if (!body) return std::nullopt;
  AssetResponse r;
  r.key = *key;
  r.body = std::move(*body);
  r.content_type = content_type_for(*key);
  if (ends_with(*key, ".html")) r.csp = page_policy(table, *key, policy);
  return r;
}

}  // namespace yx::platform
