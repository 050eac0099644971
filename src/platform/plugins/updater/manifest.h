// The update manifest: the JSON document at the update endpoint that names the newest release.
//
//   { "version": "0.8.1", "notes": "...", "pub_date": "2027-01-05T10:00:00Z",
//     "platforms": { "linux-x86_64": { "url": "https://...", "signature": "<base64 of the .minisig text>" },
//                    "windows-x86_64": { ... } } }
//
// `version` is MAJOR.MINOR.PATCH, optionally after a "v"; `notes` and `pub_date` are optional texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/config.h"

namespace yx::platform::updater {

// What the manifest says about the release for one platform.
struct Release {
  std::string version;  // without a leading "v"
  std::optional<std::string> notes;
  std::optional<std::string> date;
  std::string url;        // https
  std::string signature;  // the signature file's text
};

// The release the manifest `json` offers for `platform` when its version is strictly newer than
// `current`; nullopt when it is the same or older. Errors (each names what is wrong, never the
// document): "the update manifest is not valid JSON", "the update manifest has no valid version",
// "the update manifest has no package for {platform}", "the update package address is not https",
// "the update package has no signature" (missing, or not base64).
Result<std::optional<Release>> read_manifest(std::string_view json, std::string_view platform, const SemVer& current);

}  // namespace yx::platform::updater
