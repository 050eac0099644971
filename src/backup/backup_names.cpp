#include "backup/backup_names.h"

#include <optional>

namespace yx::backup {
namespace {

// Decodes the Unicode scalar value that starts at `text[pos]` and advances `pos` past it. A byte
// that does not start a well-formed sequence (stray continuation, overlong form, surrogate, beyond
// U+10FFFF, truncated) is consumed alone and gives nothing.
std::optional<char32_t> next_scalar(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length;
  char32_t value;
  char32_t minimum;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return std::nullopt;
  }
  if (text.size() - pos < length) {
    ++pos;
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return std::nullopt;
    }
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return std::nullopt;
  }
  pos += length;
  return value;
}

char label_byte(std::optional<char32_t> c) {
  if (!c) return '-';
  if (*c >= U'A' && *c <= U'Z') return static_cast<char>(*c - U'A' + 'a');
  if ((*c >= U'a' && *c <= U'z') || (*c >= U'0' && *c <= U'9') || *c == U'-')
    return static_cast<char>(*c);
  return '-';
}

}  // namespace

std::string sanitize_backup_label(std::string_view label) {
  std::string cleaned;
  cleaned.reserve(label.size());
  for (std::size_t pos = 0; pos < label.size();) cleaned += label_byte(next_scalar(label, pos));
  return cleaned;
}

std::string version_backup_name(std::uint32_t target_version) {
  return "vorlane.pre-v" + std::to_string(target_version) + ".bak";
}

std::string labelled_backup_name(std::string_view cleaned_label, std::uint64_t unix_seconds) {
  return "vorlane." + std::string(cleaned_label) + "-" + std::to_string(unix_seconds) + ".bak";
}

std::string path_text(const std::filesystem::path& path) {
  // The path's bytes as UTF-8 (on Windows the native form is UTF-16).
  const std::u8string u8 = path.u8string();
  const std::string raw(u8.begin(), u8.end());
  std::string text;
  text.reserve(raw.size());
  for (std::size_t pos = 0; pos < raw.size();) {
    const std::size_t start = pos;
    if (next_scalar(raw, pos)) {
      text.append(raw, start, pos - start);
    } else {
      text += "\xEF\xBF\xBD";  // U+FFFD
    }
  }
  return text;
}

}  // namespace yx::backup
