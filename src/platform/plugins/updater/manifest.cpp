/*
 * Reads an update manifest into the release offered to one platform, refusing at the first thing
 * that is wrong. The checks run in order: document, version, platform entry, address, signature;
 * the comparison with the current version comes last.
 */
#include "platform/plugins/updater/manifest.h"

#include <nlohmann/json.hpp>

#include "platform/plugins/updater/minisign.h"

namespace yx::platform::updater {

namespace {

using nlohmann::json;

// A key holding something other than a string counts as missing, so numeric notes are dropped
// while a numeric version is an error.
std::optional<std::string> optional_text(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

Result<std::optional<Release>> read_manifest(std::string_view text, std::string_view platform, const SemVer& current) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("the update manifest is not valid JSON");

  auto version_text = optional_text(doc, "version");
  // Erased in place because this text also becomes the release's version: "v0.8.1" is stored as
  // "0.8.1".
  if (version_text && version_text->starts_with('v')) version_text->erase(0, 1);
  auto version = version_text ? SemVer::parse(*version_text) : std::nullopt;
  if (!version) return fail("the update manifest has no valid version");

  auto platforms = doc.find("platforms");
  const json* entry = nullptr;
  if (platforms != doc.end() && platforms->is_object()) {
    auto it = platforms->find(std::string(platform));
    if (it != platforms->end() && it->is_object()) entry = &*it;
  }
  if (!entry) return fail("the update manifest has no package for " + std::string(platform));
  auto url = optional_text(*entry, "url");
  if (!url || !url->starts_with("https://")) return fail("the update package address is not https");
  auto signature_base64 = optional_text(*entry, "signature");
  auto signature = signature_base64 ? decode_base64(*signature_base64) : Result<std::string>(fail(""));
  if (!signature) return fail("the update package has no signature");

  // Reached only with a complete entry: a missing signature is an error even when the version is
  // not newer.
  if (!(*version > current)) return std::optional<Release>();
  return std::optional<Release>(Release{std::move(*version_text), optional_text(doc, "notes"),
                                        optional_text(doc, "pub_date"), std::move(*url), std::move(*signature)});
}

}  // namespace yx::platform::updater
