#include "embed/table_source.h"

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "os/os_error.h"

namespace yx::embed {
namespace {

constexpr std::size_t kLineWidth = 100;

std::string literal(std::string_view bytes) {
  std::string out;
  append_literal(out, bytes);
  return out;
}

}  // namespace

void append_literal(std::string& out, std::string_view bytes) {
  static const char kOctal[] = "01234567";
  out += '"';
  std::size_t line = 0;
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (line >= kLineWidth) {
      out += "\"\n    \"";
      line = 0;
    }
    // '?' is escaped too, so no byte sequence can ever read as a trigraph.
    if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\' && byte != '?') {
      out += static_cast<char>(byte);
      line += 1;
    } else {
      out += '\\';
      out += kOctal[byte >> 6];
      out += kOctal[(byte >> 3) & 7];
      out += kOctal[byte & 7];
      line += 4;
    }
  }
  out += '"';
}

std::string table_source(const Bundle& bundle) {
  std::string out;
  std::size_t expected = 64 * 1024;
  for (const BundledFile& file : bundle.files) expected += file.brotli.size() * 3 + 128;
  out.reserve(expected);
  out +=
      "// Generated at build time by tools/embed (yx_embed) from the front end's build output.\n"
      "// Do not edit: edit web/ and rebuild.\n"
      "#include \"platform/asset_table.h\"\n\n"
      "namespace yx::platform {\nnamespace {\n\n";

  for (std::size_t i = 0; i < bundle.files.size(); ++i) {
    const BundledFile& file = bundle.files[i];
    out += "// " + file.key + "\nconst unsigned char kAsset" + std::to_string(i) + "[] =\n    ";
    append_literal(out, file.brotli);
    out += ";\n\n";
  }

  out += "const AssetEntry kEntries[] = {\n";
  for (std::size_t i = 0; i < bundle.files.size(); ++i) {
    const BundledFile& file = bundle.files[i];
    out += "    {" + literal(file.key) + ", kAsset" + std::to_string(i) + ", " +
           std::to_string(file.brotli.size()) + "u, " + std::to_string(file.raw.size()) + "u},\n";
  }
  out += "};\n\n";

  const bool any_scripts = !bundle.script_hashes.empty();
  if (any_scripts) {
    out += "const CspHash kGlobalHashes[] = {\n";
    for (const std::string& hash : bundle.script_hashes) {
      out += "    {CspHashKind::Script, " + literal(hash) + "},\n";
    }
    out += "};\n\n";
  }

  // No page holds an inline script or style (the generator refuses inline scripts), so every
  // page's own list is empty.
  const bool any_pages = !bundle.pages.empty();
  if (any_pages) {
    out += "const PageHashes kPageHashes[] = {\n";
    for (const std::string& page : bundle.pages) out += "    {" + literal(page) + ", nullptr, 0},\n";
    out += "};\n\n";
  }

  out += "const unsigned char kWindowIcon[] =\n    ";
  append_literal(out, std::string_view(reinterpret_cast<const char*>(bundle.icon.data()), bundle.icon.size()));
  out += ";\n\n}  // namespace\n\n";

  out += "const AssetTable& embedded_asset_table() {\n  static const AssetTable table{\n";
  out += "      kEntries, " + std::to_string(bundle.files.size()) + "u,\n";
  out += any_scripts ? "      kGlobalHashes, " + std::to_string(bundle.script_hashes.size()) + "u,\n"
                     : std::string("      nullptr, 0u,\n");
  out += any_pages ? "      kPageHashes, " + std::to_string(bundle.pages.size()) + "u,\n"
                   : std::string("      nullptr, 0u,\n");
  out += "      kWindowIcon,\n  };\n  return table;\n}\n\n}  // namespace yx::platform\n";
  return out;
}

Status write_file_replacing(const std::filesystem::path& path, std::string_view text) {
  const std::filesystem::path temp = path.string() + ".part";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) return fail(temp.string() + ": " + os::last_os_error_text());
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (!file) {
      const std::string reason = os::last_os_error_text();
      std::remove(temp.c_str());
      return fail(temp.string() + ": " + reason);
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string reason = os::last_os_error_text();
    std::remove(temp.c_str());
    return fail(path.string() + ": " + reason);
  }
  return {};
}

}  // namespace yx::embed
