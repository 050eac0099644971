// The asset table compiled into the program, checked against the front end's build rules.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "embed/mark_icon.h"
#include "platform/asset_table.h"

namespace {

using yx::platform::AssetEntry;
using yx::platform::decompress_asset;
using yx::platform::embedded_asset_table;
using yx::platform::find_asset;

// The helpers and tests below read this one table, so they check what is linked into the program
// and not a fresh bundle.
const yx::platform::AssetTable& table() { return embedded_asset_table(); }

// The keys keep the table's order and are not sorted here, because the first test checks that
// order itself.
std::vector<std::string> keys() {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < table().entry_count; ++i) out.emplace_back(table().entries[i].key);
  return out;
}

// A failure is recorded without stopping the test, since the fatal ASSERT macros only work in
// functions that return void. The caller then goes on with an empty text, so one bad entry may
// cause further failures after the first message.
std::string decoded(std::string_view key) {
  const AssetEntry* entry = find_asset(table(), key);
  if (!entry) {
    ADD_FAILURE() << "missing " << key;
    return {};
  }
  auto text = decompress_asset(*entry);
  if (!text) ADD_FAILURE() << "corrupt " << key;
  return text.value_or("");
}

// The pattern must cover the whole key, and the first match in table order wins. As in decoded,
// finding nothing records a failure and returns an empty text.
std::string key_matching(const std::string& pattern) {
  const std::regex re(pattern);
  for (const std::string& key : keys()) {
    if (std::regex_match(key, re)) return key;
  }
  ADD_FAILURE() << "no key matches " << pattern;
  return {};
}

// Independent of the generator: SHA-256 through OpenSSL, base64 through OpenSSL.
std::string sha256_source(const std::string& bytes) {
  unsigned char digest[32];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  // The 32-byte digest encodes to 44 characters, and EVP_EncodeBlock adds a terminating zero that
  // its return value doesn't count. The buffer therefore needs at least 45 bytes.
  unsigned char b64[64];
  const int n = EVP_EncodeBlock(b64, digest, 32);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n)) + "'";
}

std::string lower(std::string s) {
  // Taking the character as unsigned matters: std::tolower is undefined for negative values other
  // than EOF, which a plain char above 0x7f can give.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The hash may itself contain a hyphen, so code that takes a name apart must rely on its fixed
// length of eight and not search for the last hyphen.
const std::string kHash = "[A-Za-z0-9_-]{8}";

TEST(EmbeddedAssets, HoldsTheNinetyFilesOfTheBuildByGroup) {
  const std::vector<std::string> all = keys();
  // The total equals the sum of the group counts below: 2 + 1 + 3 + 5 + 21 + 2 + 14 + 42 = 90. A
  // file added to the build changes both.
  ASSERT_EQ(all.size(), 90u);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  // is_sorted accepts equal neighbours, so duplicates need this check of their own.
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());

  // The patterns must not overlap, because each key has to match exactly one. ErrorBoundary
  // appears for both a script and a sheet, and only the extension keeps those apart.
  const std::vector<std::pair<std::string, std::string>> groups = {
      {"pages", "/(index|panel)\\.html"},
      {"mark", "/yoxel-mark\\.svg"},
      {"program scripts", "/assets/(main|panel|ErrorBoundary)-" + kHash + "\\.js"},
      {"page-API modules", "/assets/(core|event|window|webviewWindow|index)-" + kHash + "\\.js"},
      // Views, layouts and libraries the main page loads when it needs them, and what they share.
      {"scripts loaded later",
       "/assets/(CalendarView|CategoryDot|ChatDock|ClassicFrame|CompletedPage|GoldenShell|MatrixView|OwnerStatsPage|"
       "RecentlyAddedPage|ScrollRegion|SettingsPage|SnoozedPage|SubmitField|TaskRow|anchor|caseActions|dist|glyphs|"
       "reviewLogic|useNow|useNowUntil)-" + kHash + "\\.js"},
      {"sheets", "/assets/(ErrorBoundary|main)-" + kHash + "\\.css"},
      {"sheets loaded later",
       "/assets/(CalendarView|CategoryDot|ChatDock|ClassicFrame|MatrixView|OwnerStatsPage|SettingsPage|TaskRow|"
       "caseActions|cta|field|reviewLogic|ScrollRegion|useNow)-" + kHash + "\\.css"},
      {"fonts", "/assets/(fraunces|ibm-plex-sans)-[a-z-]+-[0-9]{3}-(normal|italic)-" + kHash + "\\.woff2?"},
  };
  std::map<std::string, int> count;
  for (const std::string& key : all) {
    int matched = 0;
    for (const auto& [group, pattern] : groups) {
      if (std::regex_match(key, std::regex(pattern))) ++count[group], ++matched;
    }
    // Zero means a file that no group expects and two means overlapping patterns; the message
    // names the key in either case.
    EXPECT_EQ(matched, 1) << key;
  }
  // A group without a match never gets an entry in count, so an empty group also makes the maps
  // differ.
  EXPECT_EQ(count, (std::map<std::string, int>{{"pages", 2}, {"mark", 1}, {"program scripts", 3},
                                               {"page-API modules", 5}, {"scripts loaded later", 21}, {"sheets", 2},
                                               {"sheets loaded later", 14}, {"fonts", 42}}));

  // Each family, subset, weight and style once in each form.
  std::set<std::string> faces;
  // Dropping the hash leaves a stable name such as "fraunces-latin-400-normal.woff2". The set
  // would hide a repeated face, but the group count of 42 fonts together with 42 distinct names
  // here rules that out.
  const std::regex font("/assets/(.*)-" + kHash + "\\.(woff2?)");
  for (const std::string& key : all) {
    std::smatch m;
    if (std::regex_match(key, m, font)) faces.insert(m[1].str() + "." + m[2].str());
  }
  // Fraunces gives 3 subsets times 3 styles, 9 faces, and IBM Plex Sans 6 times 2, 12 faces. That
  // makes 21 faces, and 42 files in two formats.
  std::set<std::string> expected;
  for (const char* ext : {"woff", "woff2"}) {
    for (const char* subset : {"latin", "latin-ext", "vietnamese"}) {
      for (const char* weight : {"400-normal", "500-normal", "600-italic"}) {
        expected.insert(std::string("fraunces-") + subset + "-" + weight + "." + ext);
      }
    }
    for (const char* subset : {"latin", "latin-ext", "vietnamese", "cyrillic", "cyrillic-ext", "greek"}) {
      for (const char* weight : {"400-normal", "500-normal"}) {
        expected.insert(std::string("ibm-plex-sans-") + subset + "-" + weight + "." + ext);
      }
    }
  }
  EXPECT_EQ(faces, expected);
}

TEST(EmbeddedAssets, EveryEntryDecompressesToItsRawSize) {
  for (std::size_t i = 0; i < table().entry_count; ++i) {
    const AssetEntry& entry = table().entries[i];
    // Looking up an entry's key must lead back to the same address, so each entry can be reached
    // by the lookup and is not shadowed by another.
    EXPECT_EQ(find_asset(table(), entry.key), &entry);
    const auto bytes = decompress_asset(entry);
    // This one has to be fatal, because the next line dereferences the result.
    ASSERT_TRUE(bytes.has_value()) << entry.key;
    EXPECT_EQ(bytes->size(), entry.raw_size) << entry.key;
    EXPECT_GT(entry.raw_size, 0u) << entry.key;
  }
}

TEST(EmbeddedAssets, ScriptHashesMatchTheScriptsInFileNameOrderIgnoringCase) {
  std::vector<std::string> scripts;
  for (const std::string& key : keys()) {
    if (key.ends_with(".js")) scripts.push_back(key);
  }
  // The order must be the generator's, since the hashes below are compared by position. It is
  // written out again here instead of calling the generator's comparison, so an error there can't
  // hide itself.
  std::sort(scripts.begin(), scripts.end(), [](const std::string& a, const std::string& b) {
    return lower(a.substr(a.rfind('/') + 1)) < lower(b.substr(b.rfind('/') + 1));
  });
  // The 8 is the length of "/assets/" and the 12 covers the hyphen, the hash and ".js". For
  // "/assets/main-abcdefgh.js", 24 characters long, that leaves 24 - 8 - 12 = 4 characters from
  // position 8: "main".
  std::vector<std::string> stems;
  // "/assets/" + stem + "-" + eight-character hash + ".js"
  for (const std::string& s : scripts) stems.push_back(s.substr(8, s.size() - 8 - 12));
  // The hyphen after the stem takes part in the sort: "useNow-" comes before "useNowUntil-"
  // because a hyphen sorts below the letter u.
  EXPECT_EQ(stems, (std::vector<std::string>{
                       "anchor", "CalendarView", "caseActions", "CategoryDot", "ChatDock", "ClassicFrame",
                       "CompletedPage", "core", "dist", "ErrorBoundary", "event", "glyphs", "GoldenShell", "index",
                       "main", "MatrixView", "OwnerStatsPage", "panel", "RecentlyAddedPage", "reviewLogic",
                       "ScrollRegion", "SettingsPage", "SnoozedPage", "SubmitField", "TaskRow", "useNow", "useNowUntil",
                       "webviewWindow", "window"}));

  // Equal counts are required before the loop, which indexes both lists with the same number.
  ASSERT_EQ(table().global_hash_count, scripts.size());
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    const auto& hash = table().global_hashes[i];
    EXPECT_EQ(hash.kind, yx::platform::CspHashKind::Script);
    // The length is 8 for the opening quote and "sha256-", 44 for the base64 text and 1 for the
    // closing quote.
    EXPECT_EQ(hash.source.size(), 53u);
    // The hash is taken over the decompressed script, so this also fails when an entry holds
    // another script's bytes.
    EXPECT_EQ(hash.source, sha256_source(decoded(scripts[i]))) << scripts[i];
  }
}

TEST(EmbeddedAssets, BothPagesHaveEmptyHashListsOfTheirOwn) {
  // Fatal, because the lines below index both elements.
  ASSERT_EQ(table().page_hash_count, 2u);
  EXPECT_EQ(table().page_hashes[0].page, "/index.html");
  EXPECT_EQ(table().page_hashes[1].page, "/panel.html");
  EXPECT_EQ(table().page_hashes[0].count, 0u);
  EXPECT_EQ(table().page_hashes[1].count, 0u);
}

TEST(EmbeddedAssets, WindowIconIsTheRasterisedMark) {
  ASSERT_NE(table().window_icon_rgba, nullptr);
  const auto expected = yx::embed::rasterize_mark_icon();
  // The table gives only a pointer to the pixels, so the length compared comes from the freshly
  // drawn icon.
  EXPECT_EQ(std::memcmp(table().window_icon_rgba, expected.data(), expected.size()), 0);
}

// The head's elements in order, each found after the one before.
void expect_in_order(const std::string& page, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const std::string& part : parts) {
    const std::size_t found = page.find(part, at);
    // A fatal failure leaves only this helper; the calling test carries on with its next check.
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part;
    // The search resumes behind the match, so two parts can't be satisfied by the same text.
    at = found + part.size();
  }
}

TEST(EmbeddedAssets, PagesHaveTheirHeadInOrderAndNameFilesOfTheTable) {
  // The hashes in the names can change with each build, so the full names are looked up in the
  // table and then expected in the pages word for word.
  const std::string main_js = key_matching("/assets/main-" + kHash + "\\.js");
  const std::string panel_js = key_matching("/assets/panel-" + kHash + "\\.js");
  const std::string shared_js = key_matching("/assets/ErrorBoundary-" + kHash + "\\.js");
  const std::string core_js = key_matching("/assets/core-" + kHash + "\\.js");
  const std::string event_js = key_matching("/assets/event-" + kHash + "\\.js");
  const std::string shared_css = key_matching("/assets/ErrorBoundary-" + kHash + "\\.css");
  const std::string main_css = key_matching("/assets/main-" + kHash + "\\.css");

  const std::string index = decoded("/index.html");
  // The order of the sheets has an effect: main's comes after the shared one, so its rules win
  // where specificity is equal.
  expect_in_order(index, {"<html lang=\"en\">", "<meta charset=\"UTF-8\"",
                          "<link rel=\"icon\" type=\"image/svg+xml\" href=\"/yoxel-mark.svg\"",
                          "content=\"width=device-width, initial-scale=1.0\"", "<title>Yoxel</title>",
                          "<script type=\"module\" crossorigin src=\"" + main_js + "\"></script>",
                          "<link rel=\"modulepreload\" crossorigin href=\"" + shared_js + "\">",
                          "<link rel=\"modulepreload\" crossorigin href=\"" + core_js + "\">",
                          "<link rel=\"modulepreload\" crossorigin href=\"" + event_js + "\">",
                          "<link rel=\"stylesheet\" crossorigin href=\"" + shared_css + "\">",
                          "<link rel=\"stylesheet\" crossorigin href=\"" + main_css + "\">", "</head>",
                          "<div id=\"root\"></div>"});

  const std::string panel = decoded("/panel.html");
  expect_in_order(panel, {"<html lang=\"en\">", "<meta charset=\"UTF-8\"",
                          "content=\"width=device-width, initial-scale=1.0\"", "<title>Yoxel panel</title>",
                          "<script type=\"module\" crossorigin src=\"" + panel_js + "\"></script>",
                          "<link rel=\"modulepreload\" crossorigin href=\"" + shared_js + "\">",
                          "<link rel=\"stylesheet\" crossorigin href=\"" + shared_css + "\">", "</head>",
                          "<div id=\"root\"></div>"});
  EXPECT_EQ(panel.find("rel=\"icon\""), std::string::npos);
  // The panel must not preload the core module or name a main script or sheet.
  for (const char* other : {"modulepreload\" crossorigin href=\"/assets/core", "/assets/main-"}) {
    EXPECT_EQ(panel.find(other), std::string::npos) << other;
  }

  // Every file a page names is in the table.
  const std::regex reference("(?:src|href)=\"(/[^\"]*)\"");
  for (const std::string& page : {index, panel}) {
    // Only values that begin with a slash are taken, which is the form the table's keys have. The
    // default-constructed iterator marks the end.
    for (std::sregex_iterator it(page.begin(), page.end(), reference), end; it != end; ++it) {
      EXPECT_NE(find_asset(table(), (*it)[1].str()), nullptr) << (*it)[1].str();
    }
  }
}

// Only the space character goes, not tabs or line breaks. This lets the sheet be compared whether
// or not the build left spaces after colons and commas.
std::string without_spaces(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // The search moves on by one character, so overlapping matches count too: "aa" occurs twice in
  // "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(EmbeddedAssets, MainSheetDeclaresTheTwentyOneFacesAndTheSharedSheetNone) {
  const std::string main_css = without_spaces(decoded(key_matching("/assets/main-" + kHash + "\\.css")));
  EXPECT_EQ(occurrences(main_css, "@font-face"), 21u);
  EXPECT_EQ(occurrences(main_css, "font-display:swap"), 21u);
  EXPECT_EQ(occurrences(main_css, "format(\"woff2\"),url("), 21u);  // WOFF2 first, then WOFF
  // Each subset has its exact range and the number of faces that declare it. The first three have
  // 3 Fraunces and 2 IBM Plex Sans faces, 5 each, and the others only the 2 of IBM Plex Sans: 3 *
  // 5 + 3 * 2 = 21.
  const std::map<std::string, std::pair<std::string, std::size_t>> ranges = {
      {"latin", {"U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+0304,U+0308,U+0329,"
                 "U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD;", 5}},
      {"latin-ext", {"U+0100-02BA,U+02BD-02C5,U+02C7-02CC,U+02CE-02D7,U+02DD-02FF,U+0304,U+0308,U+0329,"
                     "U+1D00-1DBF,U+1E00-1E9F,U+1EF2-1EFF,U+2020,U+20A0-20AB,U+20AD-20C0,U+2113,"
                     "U+2C60-2C7F,U+A720-A7FF;", 5}},
      {"vietnamese", {"U+0102-0103,U+0110-0111,U+0128-0129,U+0168-0169,U+01A0-01A1,U+01AF-01B0,"
                      "U+0300-0301,U+0303-0304,U+0308-0309,U+0323,U+0329,U+1EA0-1EF9,U+20AB;", 5}},
      {"cyrillic", {"U+0301,U+0400-045F,U+0490-0491,U+04B0-04B1,U+2116;", 2}},
      {"cyrillic-ext", {"U+0460-052F,U+1C80-1C8A,U+20B4,U+2DE0-2DFF,U+A640-A69F,U+FE2E-FE2F;", 2}},
      {"greek", {"U+0370-0377,U+037A-037F,U+0384-038A,U+038C,U+038E-03A1,U+03A3-03FF;", 2}},
  };
  for (const auto& [subset, range] : ranges) {
    // The sheet may end a rule's last declaration with "}" instead of ";".
    const std::string open = "unicode-range:" + range.first.substr(0, range.first.size() - 1);
    // Requiring one of the two end characters keeps a longer list that merely starts with this
    // range from being counted.
    EXPECT_EQ(occurrences(main_css, open + ";") + occurrences(main_css, open + "}"), range.second) << subset;
  }

  // The spaces stay in this text, because the family name "IBM Plex Sans" is searched for with
  // them. The shared sheet uses both families but leaves their declaration to the main sheet.
  const std::string shared = decoded(key_matching("/assets/ErrorBoundary-" + kHash + "\\.css"));
  EXPECT_EQ(shared.find("@font-face"), std::string::npos);
  EXPECT_NE(shared.find("\"Fraunces\""), std::string::npos);
  EXPECT_NE(shared.find("\"IBM Plex Sans\""), std::string::npos);
}

TEST(EmbeddedAssets, MarkIsTheDescribedImage) {
  const std::string svg = decoded("/yoxel-mark.svg");
  // The parts are searched for independently, so their order is not checked. The three fill
  // colours are the ones the icon test expects as plum, cream and coral pixels.
  for (const char* part : {"width=\"233\"", "height=\"233\"", "role=\"img\"", "aria-label=\"Yoxel\"",
                           "rx=\"48\" fill=\"#491238\"", "fill=\"#fff1e9\"", "width=\"34\" height=\"55\" rx=\"4\" fill=\"#ff7458\""}) {
    EXPECT_NE(svg.find(part), std::string::npos) << part;
  }
}

}  // namespace
