// The front end compiled into the program: every file of the built pages, Brotli-compressed, keyed
// by its URL path ("/index.html", "/assets/main-XXXXXXXX.js"), with the CSP hashes of its scripts.
//
// The table itself is generated at build time (tools/embed) from the front end's build output;
// this header is the contract between the generated source and the platform that serves it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace yx::platform {

struct AssetEntry {
  std::string_view key;          // URL path, starting with "/"
  const unsigned char* data;     // Brotli stream
  std::size_t size;              // bytes of the Brotli stream
  std::size_t raw_size;          // bytes once decompressed
};

enum class CspHashKind { Script, Style };

struct CspHash {
  CspHashKind kind;
  std::string_view source;  // "'sha256-<base64>'"
};

struct PageHashes {
  std::string_view page;  // "/index.html"
  const CspHash* hashes;
  std::size_t count;
};

struct AssetTable {
  const AssetEntry* entries;  // sorted by key (byte order)
  std::size_t entry_count;
  const CspHash* global_hashes;  // one per script file, ordered by file name ignoring case
  std::size_t global_hash_count;
  const PageHashes* page_hashes;  // extra hashes of each page's inline scripts and styles
  std::size_t page_hash_count;
  const unsigned char* window_icon_rgba;  // 32 x 32 RGBA (4,096 bytes), drawn from the mark
};

// The generated table (defined in the build's generated source).
const AssetTable& embedded_asset_table();

// The entry with exactly this key, or nullptr.
const AssetEntry* find_asset(const AssetTable& table, std::string_view key);

// The entry's bytes, decompressed afresh. nullopt only for a corrupt entry (a build fault).
std::optional<std::string> decompress_asset(const AssetEntry& entry);

}  // namespace yx::platform
