/*
 * Walks a build folder, loads its regular files and turns them into one bundle in memory.
 * bundle_dist drives the rest: it sorts the files by key, rejects a page with an inline script,
 * hashes the .js files and only then compresses, so a rejected page costs no compression time. The
 * script hashes cover the raw bytes, not the Brotli output. A failure comes back as an error text
 * in place of a partial bundle.
 */
#include "embed/asset_bundle.h"

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <future>
#include <iterator>
#include <system_error>
#include <thread>

namespace yx::embed {
namespace fs = std::filesystem;
namespace {

std::string error_text(const fs::path& path, const std::error_code& ec) {
  return path.string() + ": " + ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

Result<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(error_text(path, std::error_code(errno, std::generic_category())));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail(error_text(path, std::error_code(EIO, std::generic_category())));
  return bytes;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values other than EOF, so bytes from 0x80 up must pass
  // through unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view file_name(std::string_view key) {
  const auto slash = key.rfind('/');
  return slash == std::string_view::npos ? key : key.substr(slash + 1);
}

// Compresses every file, a few at a time: quality 11 is slow and the files are independent.
Status compress_all(std::vector<BundledFile>& files) {
  // hardware_concurrency may return 0 when the count is unknown; the clamp then still leaves one
  // worker.
  const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
  std::vector<std::future<Status>> running;
  for (std::size_t w = 0; w < workers; ++w) {
    running.push_back(std::async(std::launch::async, [&files, w, workers]() -> Status {
      // Workers take interleaved indices: with 4 workers and 10 files, worker 1 handles 1, 5 and
      // 9. No element is shared and the vector keeps its size, so no lock is needed.
      for (std::size_t i = w; i < files.size(); i += workers) {
        auto packed = brotli_compress(files[i].raw);
        if (!packed) return std::move(packed).take_failure();
        files[i].brotli = std::move(packed.value());
      }
      return {};
    }));
  }
  Status first;
  // Waits for every worker even after a failure, since they all hold a reference to files. The
  // failure kept is that of the lowest-numbered worker, not the earliest in time.
  for (auto& r : running) {
    Status s = r.get();
    if (!s && first) first = std::move(s);
  }
  return first;
}

}  // namespace

Result<std::string> brotli_compress(std::string_view raw) {
  // size goes in as the buffer's capacity and comes back as the number of bytes written, hence the
  // resize below.
  std::size_t size = std::max<std::size_t>(BrotliEncoderMaxCompressedSize(raw.size()), 64);
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                             reinterpret_cast<const uint8_t*>(raw.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    return fail("brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string csp_sha256_source(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &digest_size, EVP_sha256(), nullptr);
  // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock adds a NUL
  // that its return value leaves out. A 32-byte digest gives 44 characters.
  unsigned char base64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  const int length = EVP_EncodeBlock(base64, digest, static_cast<int>(digest_size));
  return "'sha256-" + std::string(reinterpret_cast<char*>(base64), static_cast<std::size_t>(length)) + "'";
}

bool file_name_less_ignoring_case(std::string_view a, std::string_view b) {
  const std::string name_a = lower(file_name(a)), name_b = lower(file_name(b));
  if (name_a != name_b) return name_a < name_b;
  return a < b;
}

bool has_inline_script(std::string_view html) {
  const std::string text = lower(html);
  for (std::size_t at = text.find("<script"); at != std::string::npos; at = text.find("<script", at + 1)) {
    const char after = at + 7 < text.size() ? text[at + 7] : '>';
    // The name must end here, so a longer one such as <scripts> is passed over.
    if (after != '>' && after != '/' && !std::isspace(static_cast<unsigned char>(after))) continue;
    const std::size_t tag_end = text.find('>', at);
    const std::string_view tag = std::string_view(text).substr(at, tag_end - at);
    bool has_src = false;
    for (std::size_t s = tag.find("src"); s != std::string_view::npos; s = tag.find("src", s + 1)) {
      // s is at least 1 because the tag starts with '<'. The whitespace test below keeps data-src=
      // from counting as src.
      const char before = tag[s - 1];
      std::size_t next = s + 3;
      while (next < tag.size() && std::isspace(static_cast<unsigned char>(tag[next]))) ++next;
      if (std::isspace(static_cast<unsigned char>(before)) && next < tag.size() && tag[next] == '=') has_src = true;
    }
    if (!has_src) return true;
  }
  return false;
}

Result<Bundle> bundle_dist(const fs::path& dist) {
  Bundle bundle;
  std::error_code ec;
  fs::recursive_directory_iterator it(dist, ec), end;
  if (ec) return fail(error_text(dist, ec));
  for (; it != end; it.increment(ec)) {
    if (ec) return fail(error_text(dist, ec));
    if (!it->is_regular_file(ec)) continue;
    auto bytes = read_file(it->path());
    if (!bytes) return std::move(bytes).take_failure();
    const std::string relative = it->path().lexically_relative(dist).generic_string();
    bundle.files.push_back({"/" + relative, std::move(bytes.value()), {}});
  }
  // A failed increment sets the iterator to end, which leaves the loop before its own check can
  // run; without this test a partial listing would pass as complete.
  if (ec) return fail(error_text(dist, ec));
  if (bundle.files.empty()) return fail("no files in " + dist.string());
  std::sort(bundle.files.begin(), bundle.files.end(),
            [](const BundledFile& a, const BundledFile& b) { return a.key < b.key; });

  // These pointers stay valid only while bundle.files is neither resized nor reordered, so they
  // are collected after the sort.
  std::vector<const BundledFile*> scripts;
  for (const BundledFile& file : bundle.files) {
    if (ends_with(file.key, ".js")) scripts.push_back(&file);
    if (ends_with(file.key, ".html")) {
      if (has_inline_script(file.raw)) {
        return fail(file.key + " holds an inline script, which the pages' policy does not run");
      }
      bundle.pages.push_back(file.key);
    }
  }
  std::sort(scripts.begin(), scripts.end(), [](const BundledFile* a, const BundledFile* b) {
    return file_name_less_ignoring_case(a->key, b->key);
  });
  for (const BundledFile* script : scripts) bundle.script_hashes.push_back(csp_sha256_source(script->raw));

  if (Status compressed = compress_all(bundle.files); !compressed) return std::move(compressed).take_failure();
  bundle.icon = rasterize_mark_icon();
  return bundle;
}

}  // namespace yx::embed
