// The updater: asks the update endpoint for a newer release, and installs one after checking its
// signature against the program's public key.
//
// Given everything it works with (endpoint, key, certificates, current version, the executable to
// replace), so that the shipped program hands it compiled-in values and tests their own.
//
// Only https, for the manifest, the package and every redirect; the manifest is at most 1 MiB and
// the package at most `max_package_bytes`. The manifest is not signed: the version that decides is
// the one the package's signature states in its trusted comment ("version:X.Y.Z file:NAME"), which
// must name the manifest's version and the package's file name and be strictly newer than the
// running one, so nothing is downgraded or reinstalled; nothing downloaded is run or put in place
// before its signature verified; no shell is involved anywhere. On Linux the package is the program's
// executable itself (the front end is compiled into it), and installing it replaces that file.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/result.h"
#include "platform/config.h"
#include "platform/plugins/updater/manifest.h"

namespace yx::platform::updater {

struct UpdaterConfig {
  std::string endpoint;    // https address of the manifest
  std::string public_key;  // base64 of the minisign public-key file's text
  std::optional<std::filesystem::path> ca_file;  // certificates to trust instead of the system's
  SemVer current_version;
  std::string current_version_text;
  std::filesystem::path install_target;  // the executable an install replaces
  std::string platform = "linux-x86_64";
  std::uint64_t max_package_bytes = std::uint64_t{512} << 20;
  std::chrono::seconds connect_timeout{15};
  std::chrono::seconds read_timeout{30};
};

inline constexpr std::uint64_t kMaxManifestBytes = 1 << 20;

// A release newer than the running program.
struct Update {
  Release release;
  std::string current_version;
};

// Progress of one install, in order: one `started` (with the package's length when the server
// states it), one `chunk` per piece received, one `finished` once the file is in place.
struct Progress {
  enum class Kind { started, chunk, finished } kind;
  std::optional<std::uint64_t> content_length;  // started
  std::uint64_t chunk_length = 0;               // chunk
};
using ProgressFn = std::function<void(const Progress&)>;

inline constexpr std::string_view kInstallRunning = "an update is already being installed";

class Updater {
 public:
  explicit Updater(UpdaterConfig config) : config_(std::move(config)) {}

  // The newer release, or nullopt when the endpoint answers 204 or offers nothing newer. Errors:
  // "could not reach the update server: {reason}", "the update server answered HTTP {status}",
  // "the update manifest is larger than 1 MiB", a text of read_manifest, or one of what the
  // signature vouches for (as download_and_install checks it before downloading).
  Result<std::optional<Update>> check() const;

  // Checks what the signature vouches for, then downloads the package into a new file beside the
  // executable, checks its signature and puts it in the executable's place. One install at a time:
  // a call while another runs fails at once with kInstallRunning. Every failure leaves the
  // executable as it was and removes the new file.
  // Errors: kInstallRunning, a text of the key or signature check (minisign.h: kForeignKey,
  // kTrustedCommentMismatch, kNoSignedRelease, ...), "the update signature is for version {v}, not
  // {manifest's}", "the update signature is for the file {name}, not {package's}", "the signed
  // version {v} is not newer than the running {current}", the replacement's (os/program_file.h: a
  // system install is refused), "could not download the update: {reason}", "the update server
  // answered HTTP {status}", "the update package is larger than {n} bytes" (for a legacy signature,
  // which holds the package in memory, n is kMaxLegacySignedBytes and the text goes on ", the most
  // a legacy signature is checked for: sign it with minisign's default (prehashed) form").
  Status download_and_install(const Update& update, const ProgressFn& progress);

  const UpdaterConfig& config() const { return config_; }

 private:
  Status install(const Update& update, const ProgressFn& progress);

  UpdaterConfig config_;
  std::atomic<bool> installing_{false};
};

}  // namespace yx::platform::updater
