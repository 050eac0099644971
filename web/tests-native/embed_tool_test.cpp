// The generator's parts on small fixtures, and the table lookup on hand-made tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "embed/asset_bundle.h"
#include "embed/mark_icon.h"
#include "embed/table_source.h"
#include "platform/asset_table.h"

namespace {
namespace fs = std::filesystem;
using namespace yx::embed;
using yx::platform::AssetEntry;
using yx::platform::AssetTable;

// Each test owns its directory for the length of a scope: the constructor makes it and the
// destructor deletes it with its contents, so tests don't see one another's files.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so the name has to be a writable string
    // and not a literal.
    std::string name = (fs::temp_directory_path() / "yx-embed-XXXXXX").string();
    path_ = mkdtemp(name.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  void write(const std::string& relative, const std::string& bytes) const {
    // An output stream doesn't create directories, so the parents come first; for a bare name such
    // as "empty.txt" the parent is the directory itself, which already exists. The stream is a
    // temporary that closes at the end of its statement, so the file can be read as soon as write
    // returns.
    fs::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative, std::ios::binary) << bytes;
  }

 private:
  fs::path path_;
};

// The entry borrows the compressed bytes from the file, so it is valid only while that file lives
// unchanged. The order of the sizes matters: compressed length first, then the raw length that the
// decompressed result has to match.
AssetEntry entry_of(const BundledFile& file) {
  return {file.key, reinterpret_cast<const unsigned char*>(file.brotli.data()), file.brotli.size(),
          file.raw.size()};
}

// The single quotes belong to the syntax of a hash source in a content security policy, so the
// function returns them as part of the text.
TEST(EmbedTool, CspSourcesAreBase64Sha256) {
  EXPECT_EQ(csp_sha256_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(csp_sha256_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

TEST(EmbedTool, ScriptsAreOrderedByFileNameIgnoringCase) {
  std::vector<std::string> keys = {"/assets/window-a.js", "/assets/webviewWindow-b.js", "/assets/panel-c.js",
                                   "/assets/main-d.js",   "/assets/index-e.js",         "/assets/event-f.js",
                                   "/assets/ErrorBoundary-g.js", "/z/core-h.js"};
  // Shuffling keeps the result from resting on the order of the list above, and the fixed seed
  // repeats the same shuffle on each run with a given library.
  std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
  std::sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return file_name_less_ignoring_case(a, b); });
  // Only the file name counts: "/z/core-h.js" comes first although its folder sorts last.
  // ErrorBoundary falls between core and event, where a plain byte comparison would put its
  // capital E before the lower-case names.
  EXPECT_EQ(keys, (std::vector<std::string>{"/z/core-h.js", "/assets/ErrorBoundary-g.js", "/assets/event-f.js",
                                            "/assets/index-e.js", "/assets/main-d.js", "/assets/panel-c.js",
                                            "/assets/webviewWindow-b.js", "/assets/window-a.js"}));
}

TEST(EmbedTool, FindsInlineScripts) {
  // True marks a page with a script element that has no src attribute. Here data-src doesn't count
  // as src, the tag name matches in capitals, a line break may follow it, and an external script
  // doesn't end the search for an inline one after it.
  const std::vector<std::pair<std::string, bool>> cases = {
      {R"(<script type="module" crossorigin src="/assets/main-x.js"></script>)", false},
      {R"(<link rel="modulepreload" href="/a.js"><noscript>x</noscript>)", false},
      {"<script>alert(1)</script>", true},
      {"<SCRIPT type=\"module\">import '/a.js'</SCRIPT>", true},
      {R"(<script data-src="/a.js"></script>)", true},
      {"<script\nsrc='/a.js'></script><script>x</script>", true},
  };
  for (const auto& [html, inline_script] : cases) EXPECT_EQ(has_inline_script(html), inline_script) << html;
}

TEST(EmbedTool, BundlesEveryFileUnderItsUrlPath) {
  TempDir dist;
  dist.write("index.html", R"(<script type="module" src="/assets/B-1.js"></script>)");
  dist.write("assets/B-1.js", "export const b = 1;\n");
  dist.write("assets/a-2.js", "export const a = 2;\n");
  // The explicit length of 8, six characters of text plus two more bytes, keeps the zero byte, at
  // which a C string would end. The size check on files[2] below relies on it.
  dist.write("assets/deep/x.css", std::string("body{}\0\xff", 8));
  dist.write("empty.txt", "");

  auto bundle = bundle_dist(dist.path());
  ASSERT_TRUE(bundle) << bundle.error();
  std::vector<std::string> keys;
  for (const auto& file : bundle->files) keys.push_back(file.key);
  // Files are in byte order, so capital B (0x42) precedes a (0x61). The script hashes below ignore
  // case and put a-2.js before B-1.js, so the two lists can't be paired by position.
  EXPECT_EQ(keys, (std::vector<std::string>{"/assets/B-1.js", "/assets/a-2.js", "/assets/deep/x.css",
                                            "/empty.txt", "/index.html"}));
  EXPECT_EQ(bundle->script_hashes, (std::vector<std::string>{csp_sha256_source("export const a = 2;\n"),
                                                             csp_sha256_source("export const b = 1;\n")}));
  EXPECT_EQ(bundle->pages, std::vector<std::string>{"/index.html"});
  for (const auto& file : bundle->files) {
    EXPECT_EQ(yx::platform::decompress_asset(entry_of(file)), file.raw) << file.key;
  }
  EXPECT_EQ(bundle->files[2].raw.size(), 8u);

  const std::string source = table_source(*bundle);
  // The number in kAsset2 is the file's zero-based position in the bundle. The page's own hash
  // list is written as a null pointer with count 0.
  EXPECT_NE(source.find("{\"/assets/deep/x.css\", kAsset2, "), std::string::npos);
  EXPECT_NE(source.find("{\"/index.html\", nullptr, 0}"), std::string::npos);
  EXPECT_NE(source.find("kEntries, 5u,"), std::string::npos);
}

TEST(EmbedTool, RefusesUnusableOutput) {
  TempDir empty;
  auto none = bundle_dist(empty.path());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "no files in " + empty.path().string());

  auto missing = bundle_dist(empty.path() / "nope");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), (empty.path() / "nope").string() + ": No such file or directory (os error 2)");

  TempDir inline_page;
  inline_page.write("panel.html", "<html><script>document.title='x'</script></html>");
  // A single page with an inline script fails the whole bundle, and the error names the page by
  // its URL path.
  auto refused = bundle_dist(inline_page.path());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "/panel.html holds an inline script, which the pages' policy does not run");
}

TEST(EmbedTool, LiteralsEscapeEverythingThatIsNotPlainText) {
  std::string out;
  // The input literal is split after \x01 because a hex escape takes in each hex digit that
  // follows, here the 1. The output uses octal escapes, which stop at three digits, so \0011 reads
  // as byte 1 and then the character 1.
  append_literal(out, std::string("a\x01" "1?\"\\\n\xff", 8));
  EXPECT_EQ(out, R"("a\0011\077\042\134\012\377")");

  out.clear();
  // Long data is cut into adjacent literals of 100 characters, which the language joins again: 250
  // gives 100, 100 and 50.
  append_literal(out, std::string(250, 'x'));
  EXPECT_EQ(out, "\"" + std::string(100, 'x') + "\"\n    \"" + std::string(100, 'x') + "\"\n    \"" +
                     std::string(50, 'x') + "\"");
}

TEST(EmbedTool, WritesTheSourceWithoutLeavingAPartialFile) {
  TempDir dir;
  ASSERT_TRUE(write_file_replacing(dir.path() / "out.cpp", "first"));
  ASSERT_TRUE(write_file_replacing(dir.path() / "out.cpp", "second"));
  std::ifstream in(dir.path() / "out.cpp");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "second");
  EXPECT_FALSE(fs::exists(dir.path() / "out.cpp.part"));
  // The parent folder is not created on demand, so a path below a folder that doesn't exist
  // reports the system's error.
  auto failed = write_file_replacing(dir.path() / "missing" / "out.cpp", "x");
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("No such file or directory (os error 2)"), std::string::npos);
}

TEST(AssetLookup, FindsExactKeysOnly) {
  static const unsigned char data[] = "x";
  const AssetEntry entries[] = {{"/a", data, 1, 1}, {"/assets/b.js", data, 1, 1}, {"/index.html", data, 1, 1}};
  const AssetTable table{entries, 3, nullptr, 0, nullptr, 0, nullptr};
  // Comparing addresses shows that the lookup returns the table's own entry, not an equal copy.
  EXPECT_EQ(yx::platform::find_asset(table, "/a"), &entries[0]);
  EXPECT_EQ(yx::platform::find_asset(table, "/index.html"), &entries[2]);
  EXPECT_EQ(yx::platform::find_asset(table, "/assets/b.js"), &entries[1]);
  // These are near misses: a folder prefix, a key one character short or long, a trailing slash,
  // and a text that sorts after the last key.
  for (const char* miss : {"", "/", "/assets", "/assets/b.j", "/assets/b.jsx", "/index.html/", "/z"}) {
    EXPECT_EQ(yx::platform::find_asset(table, miss), nullptr) << miss;
  }
  const AssetTable empty{nullptr, 0, nullptr, 0, nullptr, 0, nullptr};
  EXPECT_EQ(yx::platform::find_asset(empty, "/a"), nullptr);
}

TEST(AssetLookup, CorruptOrMislabelledEntriesDecompressToNothing) {
  const std::string raw = "hello, hello, hello";
  const std::string packed = brotli_compress(raw).value();
  const auto* bytes = reinterpret_cast<const unsigned char*>(packed.data());
  EXPECT_EQ(yx::platform::decompress_asset({"/k", bytes, packed.size(), raw.size()}), raw);
  // The raw text is 19 bytes, so declared sizes of 18 and 20 both fail: the size must match
  // exactly. A stream cut by one byte fails too, even with the right size.
  EXPECT_EQ(yx::platform::decompress_asset({"/k", bytes, packed.size(), raw.size() - 1}), std::nullopt);
  EXPECT_EQ(yx::platform::decompress_asset({"/k", bytes, packed.size(), raw.size() + 1}), std::nullopt);
  EXPECT_EQ(yx::platform::decompress_asset({"/k", bytes, packed.size() - 1, raw.size()}), std::nullopt);
  static const unsigned char garbage[] = {0xff, 0xff, 0xff, 0xff};
  EXPECT_EQ(yx::platform::decompress_asset({"/k", garbage, 4, 10}), std::nullopt);
}

TEST(MarkIcon, DrawsTheMarkAtThirtyTwoPixels) {
  const auto icon = rasterize_mark_icon();
  // Pixels are four bytes each, red, green, blue, alpha, row by row from the top. With a side of
  // 32, pixel (16, 5) starts at (5 * 32 + 16) * 4 = 704.
  auto pixel = [&](int x, int y) {
    const unsigned char* p = &icon[(static_cast<std::size_t>(y) * kIconSide + x) * 4];
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  using Px = std::array<int, 4>;
  const Px transparent{0, 0, 0, 0}, plum{0x49, 0x12, 0x38, 255}, cream{0xff, 0xf1, 0xe9, 255},
      coral{0xff, 0x74, 0x58, 255};
  const std::vector<std::tuple<int, int, Px, const char*>> cases = {
      {0, 0, transparent, "outside the rounded corner"},
      {31, 31, transparent, "outside the rounded corner"},
      {16, 1, plum, "above the arch"},
      {16, 30, plum, "below the baseline"},
      {2, 16, plum, "left of the arch"},
      {9, 20, cream, "left leg"},
      {22, 20, cream, "right leg"},
      {16, 5, cream, "top of the arch"},
      {16, 24, coral, "the bar"},
      {16, 14, plum, "the opening above the bar"},
  };
  for (const auto& [x, y, expected, where] : cases) EXPECT_EQ(pixel(x, y), expected) << where;
  // The rounded corner is smoothed: some pixel there is partly covered.
  bool partial = false;
  // The assignment binds last, so both alpha comparisons are joined before the result is added to
  // partial.
  for (int i = 0; i < 6; ++i) partial |= pixel(i, 1)[3] > 0 && pixel(i, 1)[3] < 255;
  EXPECT_TRUE(partial);
}

}  // namespace
