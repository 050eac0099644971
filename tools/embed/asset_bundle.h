// The front end's build output gathered into what the embedded asset table holds: every file
// Brotli-compressed under its URL path, the policy hashes of the scripts, the pages, the icon.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "embed/mark_icon.h"

namespace yx::embed {

struct BundledFile {
  std::string key;     // URL path: "/" + path relative to the output folder, "/" separated
  std::string raw;     // the file's bytes
  std::string brotli;  // the same, Brotli-compressed at quality 11
};

struct Bundle {
  std::vector<BundledFile> files;          // sorted by key, byte order
  std::vector<std::string> script_hashes;  // "'sha256-<base64>'" per .js file, by file name ignoring case
  std::vector<std::string> pages;          // keys of the .html files, sorted
  std::array<unsigned char, kIconBytes> icon{};
};

// Reads every regular file under `dist` (recursively) and builds the bundle.
// Errors: "<path>: <os error text>" for an unreadable folder or file; "no files in <dist>";
// "<key> holds an inline script, which the pages' policy does not run" for a page with a <script>
// element that has no src (the pages' policy allows scripts only by file).
Result<Bundle> bundle_dist(const std::filesystem::path& dist);

// Brotli at quality 11 with the default window. Error: "brotli compression failed".
Result<std::string> brotli_compress(std::string_view raw);

// The content-security-policy source of a script: "'sha256-" + base64(SHA-256(bytes)) + "'".
std::string csp_sha256_source(std::string_view bytes);

// Orders keys by their file name (the part after the last "/"), ASCII letters compared without
// regard to case; equal names fall back to byte order of the whole key.
bool file_name_less_ignoring_case(std::string_view a, std::string_view b);

// True when an HTML page holds a <script> element without a src attribute.
bool has_inline_script(std::string_view html);

}  // namespace yx::embed
