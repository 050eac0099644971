#include "platform/plugins/updater/updater.h"

#include <string_view>
#include <utility>

#include "os/http_download.h"
#include "os/program_file.h"
#include "platform/plugins/updater/minisign.h"

namespace yx::platform::updater {

namespace {

os::HttpGetOptions http_options(const UpdaterConfig& config) {
  os::HttpGetOptions options;
  options.connect_timeout = config.connect_timeout;
  options.read_timeout = config.read_timeout;
  options.ca_file = config.ca_file;
  options.https_only = true;
  return options;
}

Failure status_failure(int status) { return fail("the update server answered HTTP " + std::to_string(status)); }

// The manifest's body, up to the cap.
class ManifestReceiver final : public os::HttpBodyReceiver {
 public:
  Status on_head(const os::HttpResponseHead& head) override {
    status = head.status;
    if (status != 200 && status != 204) return status_failure(status);
    if (head.content_length && *head.content_length > kMaxManifestBytes) return too_large();
    return {};
  }
  Status on_body(std::span<const std::byte> piece) override {
    if (body.size() + piece.size() > kMaxManifestBytes) return too_large();
    body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    return {};
  }
  int status = 0;
  std::string body;

 private:
  static Failure too_large() { return fail("the update manifest is larger than 1 MiB"); }
};

// The package's body, into the new file and the signature check at once, up to the cap (and its
// text when the package is larger).
class PackageReceiver final : public os::HttpBodyReceiver {
 public:
  PackageReceiver(os::ExecutableReplacement& file, SignatureCheck& check, std::uint64_t cap, std::string too_large,
                  const ProgressFn& progress)
      : file_(file), check_(check), cap_(cap), too_large_(std::move(too_large)), progress_(progress) {}

  Status on_head(const os::HttpResponseHead& head) override {
    if (head.status != 200) return status_failure(head.status);
    if (head.content_length && *head.content_length > cap_) return too_large();
    if (progress_) progress_({Progress::Kind::started, head.content_length, 0});
    return {};
  }
  Status on_body(std::span<const std::byte> piece) override {
    received_ += piece.size();
    if (received_ > cap_) return too_large();
    if (auto written = file_.write(piece); !written) return written;
    check_.update(piece);
    if (progress_) progress_({Progress::Kind::chunk, std::nullopt, piece.size()});
    return {};
  }

 private:
  Failure too_large() const { return fail(too_large_); }

  os::ExecutableReplacement& file_;
  SignatureCheck& check_;
  std::uint64_t cap_;
  std::string too_large_;
  const ProgressFn& progress_;
  std::uint64_t received_ = 0;
};

// The transfer's failure as the updater reports it: a status or a refusal of ours as it is, the
// client's own text after what was being done.
Failure transfer_failure(Status failed, std::string_view doing) {
  if (os::http_failure_stage(failed) == os::HttpFailureStage::receiver) return std::move(failed).take_failure();
  return fail(std::string(doing) + failed.error());
}

// The package's file name: the last segment of its address's path.
std::string_view file_name_of(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  return url.substr(url.rfind('/') + 1);
}

// What the signature vouches for, checked before anything is downloaded: its trusted comment
// verifies with the key and names the release the manifest offers (its version and the package's
// file name), and that version is newer than the running one. The manifest itself is not signed,
// so an older signed package offered under a newer version number is refused here.
Status vouch_for(const PublicKey& key, const Signature& signature, const Release& release, const SemVer& current,
                 std::string_view current_text) {
  if (auto verified = verify_trusted_comment(key, signature); !verified) return verified;
  auto stated = read_trusted_comment(signature.trusted_comment);
  if (!stated) return fail(std::string(kNoSignedRelease));
  std::string_view version = stated->version;
  if (version.starts_with('v')) version.remove_prefix(1);
  if (version != release.version)
    return fail("the update signature is for version " + stated->version + ", not " + release.version);
  if (stated->file != file_name_of(release.url))
    return fail("the update signature is for the file " + stated->file + ", not " + std::string(file_name_of(release.url)));
  auto signed_version = SemVer::parse(std::string(version));
  if (!signed_version || !(*signed_version > current))
    return fail("the signed version " + stated->version + " is not newer than the running " + std::string(current_text));
  return {};
}

// The key, the release's signature and what it vouches for (vouch_for).
Result<std::pair<PublicKey, Signature>> vouched_signature(const UpdaterConfig& config, const Release& release) {
  auto key = read_public_key(config.public_key);
  if (!key) return std::move(key).take_failure();
  auto signature = read_signature(release.signature);
  if (!signature) return std::move(signature).take_failure();
  if (auto vouched = vouch_for(*key, *signature, release, config.current_version, config.current_version_text); !vouched)
    return std::move(vouched).take_failure();
  return std::pair(*key, std::move(*signature));
}

}  // namespace

Result<std::optional<Update>> Updater::check() const {
  ManifestReceiver receiver;
  auto got = os::http_get(config_.endpoint, http_options(config_), receiver);
  if (!got) return transfer_failure(std::move(got), "could not reach the update server: ");
  if (receiver.status == 204) return std::optional<Update>();
  auto release = read_manifest(receiver.body, config_.platform, config_.current_version);
  if (!release) return std::move(release).take_failure();
  if (!*release) return std::optional<Update>();
  // A release its signature does not vouch for is never offered.
  if (auto vouched = vouched_signature(config_, **release); !vouched) return std::move(vouched).take_failure();
  return std::optional<Update>(Update{std::move(**release), config_.current_version_text});
}

Status Updater::download_and_install(const Update& update, const ProgressFn& progress) {
  if (installing_.exchange(true)) return fail(std::string(kInstallRunning));
  Status installed = install(update, progress);
  installing_ = false;
  return installed;
}

Status Updater::install(const Update& update, const ProgressFn& progress) {
  // Signed with another key, or for another release: nothing to download.
  auto vouched = vouched_signature(config_, update.release);
  if (!vouched) return std::move(vouched).take_failure();
  const auto& [key, signature] = *vouched;

  // The legacy form keeps the whole package in memory until it can be checked: only a small one.
  std::uint64_t cap = config_.max_package_bytes;
  std::string too_large = "the update package is larger than " + std::to_string(cap) + " bytes";
  if (!signature.prehashed && cap > kMaxLegacySignedBytes) {
    cap = kMaxLegacySignedBytes;
    too_large = "the update package is larger than " + std::to_string(cap) +
                " bytes, the most a legacy signature is checked for: sign it with minisign's default (prehashed) form";
  }

  auto file = os::ExecutableReplacement::begin(config_.install_target);
  if (!file) return std::move(file).take_failure();
  SignatureCheck check(key, signature);
  PackageReceiver receiver(*file, check, cap, std::move(too_large), progress);
  auto got = os::http_get(update.release.url, http_options(config_), receiver);
  if (!got) return transfer_failure(std::move(got), "could not download the update: ");
  if (auto verified = check.finish(); !verified) return verified;
  if (auto committed = file->commit(); !committed) return committed;
  if (progress) progress({Progress::Kind::finished, std::nullopt, 0});
  return {};
}

}  // namespace yx::platform::updater
