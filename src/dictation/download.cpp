/*
 * Downloads a catalogue model into a temporary file, checks it and moves it to its final name.
 * install_model_from registers the install, then download_into_place streams the HTTP body through
 * a ModelReceiver, which writes, counts and digests each piece. The final name is replaced after
 * size and digest have matched, so a failed check leaves it untouched. Failures come back to
 * install_model_from, which deletes the temporary file.
 */
#include "dictation/download.h"

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "dictation/dictation.h"
#include "os/file_ops.h"
#include "os/http_download.h"
#include "os/sha256.h"

namespace yx::dictation {
namespace {

// "ggml-base.bin" becomes "ggml-base.part" in the same folder, so the final replace stays within
// one folder. The name also differs from the one the installed check looks for.
std::filesystem::path part_path_for(const std::filesystem::path& final_path) {
  return std::filesystem::path(final_path).replace_extension("part");
}

// Receives the model's body: checks the head, then writes, digests and reports every piece.
class ModelReceiver : public os::HttpBodyReceiver {
 public:
  ModelReceiver(platform::AppHandle& app, const SpeechModel& row, std::filesystem::path part_path)
      : app_(app), row_(row), part_path_(std::move(part_path)) {}

  // Refuses a bad status or a wrong announced length before any file is created. A missing length
  // is accepted, because the count in on_body and the check in finish() still apply.
  Status on_head(const os::HttpResponseHead& head) override {
    if (head.status < 200 || head.status > 299)
      return fail("model download failed: HTTP " + status_with_reason(head.status));
    if (head.content_length && *head.content_length != row_.bytes)
      return fail(size_mismatch_error(*head.content_length, row_.bytes));
    auto file = os::PartFile::create(part_path_);
    if (!file) return fail("could not write to the models folder: " + file.error());
    file_.emplace(std::move(*file));
    return {};
  }

  Status on_body(std::span<const std::byte> piece) override {
    // Counted before writing, so the piece that would exceed the expected size is refused without
    // reaching the disk.
    received_ += piece.size();
    if (received_ > row_.bytes)
      return fail("the download did not match the expected size (more than " + std::to_string(row_.bytes) + " bytes)");
    if (auto s = file_->write_all(piece); !s) return fail("could not write the model: " + s.error());
    digest_.update(piece);
    // Limits events to one per step. With pieces of 400,000 bytes the first report comes at
    // 1,200,000, and the next step counts from there, giving 2,400,000.
    if (received_ - last_reported_ >= kProgressStep) {
      last_reported_ = received_;
      emit_download_progress(app_, row_.id, received_, row_.bytes);
    }
    return {};
  }

  // After the body has ended: flush and close the file, then check size and digest.
  Status finish() {
    if (auto s = file_->flush(); !s) return fail("could not flush the model to disk: " + s.error());
    file_->close();
    return verify_model_file(received_, row_.bytes, digest_hex(digest_.finish()), row_.sha256);
  }

  void close_file() {
    // The file is absent when the transfer failed before a good head arrived.
    if (file_) file_->close();
  }

 private:
  platform::AppHandle& app_;
  const SpeechModel& row_;
  std::filesystem::path part_path_;
  std::optional<os::PartFile> file_;
  os::Sha256 digest_;
  std::uint64_t received_ = 0;
  std::uint64_t last_reported_ = 0;
};

// Steps from the client on: any failure here leaves the temporary file for the caller to delete.
Status download_into_place(platform::AppHandle& app, const SpeechModel& row, const ModelSource& source,
                           const std::filesystem::path& final_path, const std::filesystem::path& part_path) {
  ModelReceiver receiver(app, row, part_path);
  os::HttpGetOptions options;
  options.ca_file = source.ca_file;
  const std::string url = source.base_url + "/" + std::string(row.file);
  if (Status got = os::http_get(url, options, receiver); !got) {
    // Closed here so that the caller deletes a file that is no longer open.
    receiver.close_file();
    switch (os::http_failure_stage(got)) {
      case os::HttpFailureStage::setup: return fail("could not start the download: " + got.error());
      case os::HttpFailureStage::connect: return fail("could not reach the model host: " + got.error());
      case os::HttpFailureStage::body: return fail("the download was interrupted: " + got.error());
      // The receiver's own errors are already complete texts and pass through without a prefix.
      case os::HttpFailureStage::receiver: return got;
    }
  }
  if (auto s = receiver.finish(); !s) return s;
  if (auto s = os::replace_file(part_path, final_path); !s)
    return fail("could not finish installing the model: " + s.error());
  return {};
}

}  // namespace

Downloads::Registration::~Registration() {
  // A moved-from registration has no owner and removes nothing, so the entry goes once, with the
  // last holder.
  if (!owner_) return;
  std::lock_guard lock(owner_->lock_);
  std::erase(owner_->ids_, id_);
}

std::optional<Downloads::Registration> Downloads::enter(std::string_view id) {
  // One lock covers the search and the insertion, so two simultaneous calls for the same id cannot
  // both enter. The temporary built for the return is moved from and skips its destructor's
  // locking, which would otherwise take this held mutex again.
  std::lock_guard lock(lock_);
  if (std::find(ids_.begin(), ids_.end(), id) != ids_.end()) return std::nullopt;
  ids_.emplace_back(id);
  return Registration(*this, std::string(id));
}

void emit_download_progress(platform::AppHandle& app, std::string_view id, std::uint64_t received,
                            std::uint64_t total) {
  const double fraction =
      total == 0 ? 0.0 : std::min(1.0, static_cast<double>(received) / static_cast<double>(total));
  nlohmann::ordered_json payload;
  payload["id"] = std::string(id);
  payload["received"] = received;
  payload["total"] = total;
  payload["fraction"] = fraction;
  app.emit_all(kDownloadEvent, payload.dump());
}

std::string size_mismatch_error(std::uint64_t length, std::uint64_t expected) {
  return "the download did not match the expected size (" + std::to_string(length) + " of " +
         std::to_string(expected) + " bytes)";
}

Status verify_model_file(std::uint64_t received, std::uint64_t expected_bytes, std::string_view digest,
                         std::string_view expected_sha256) {
  if (received != expected_bytes) return fail(size_mismatch_error(received, expected_bytes));
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The lengths are compared first because std::equal reads as many characters from the second
  // text as the first one has.
  const bool same = digest.size() == expected_sha256.size() &&
                    std::equal(digest.begin(), digest.end(), expected_sha256.begin(),
                               [&](char a, char b) { return lower(a) == lower(b); });
  if (!same) return fail("the downloaded model failed its integrity check");
  return {};
}

std::string digest_hex(const std::array<std::uint8_t, 32>& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (std::uint8_t b : digest) {
    // High half first: 0x3F gives "3f", and 0x05 keeps its leading zero as "05".
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

ModelSource default_model_source() { return {YX_MODEL_HOST, std::nullopt}; }

Status install_model_from(platform::AppHandle& app, Downloads& downloads, std::string_view id, Catalogue catalogue,
                          const ModelSource& source) {
  const SpeechModel* row = find_catalogue_row(id, catalogue);
  if (row == nullptr) return fail("unknown model " + std::string(id));
  // Entered before the installed check and held until return. A second call for the same model is
  // therefore refused while the first runs, or finds the finished file afterwards.
  auto registration = downloads.enter(row->id);
  if (!registration) return fail("this model is already downloading");
  auto dir = models_dir(app);
  if (!dir) return std::move(dir).take_failure();
  const auto final_path = *dir / row->file;
  // An installed model counts as success at once, with no download and no progress event.
  if (is_installed_model_file(final_path)) return {};
  const auto part_path = part_path_for(final_path);
  auto installed = download_into_place(app, *row, source, final_path, part_path);
  if (!installed) {
    os::remove_file_quietly(part_path);
    return installed;
  }
  // The last pieces may fall short of a full step, so this closing event brings the fraction to 1,
  // and it is sent after the file has its final name.
  emit_download_progress(app, row->id, row->bytes, row->bytes);
  return {};
}

}  // namespace yx::dictation
