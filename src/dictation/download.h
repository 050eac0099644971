// Download and install of a catalogue model: registry of running installs, progress events and
// the final checks. The command body is install_model (dictation/dictation.h).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "dictation/catalogue.h"
#include "platform/app_handle.h"

namespace yx::dictation {

inline constexpr std::uint64_t PROGRESS_STEP = 1'048'576;
inline constexpr std::string_view DOWNLOAD_EVENT = "vl://dictation-download";

// Where model files are fetched from: `base_url` + "/" + the row's file. `ca_file` replaces the
// system's trust anchors (used by tests with their own authority); verification stays on.
struct ModelSource {
  std::string base_url;
  std::optional<std::filesystem::path> ca_file;
};

// The built-in model host of this build (the YX_MODEL_HOST setting).
ModelSource default_model_source();

// install_model with a given catalogue and source; see dictation/dictation.h for the texts.
Status install_model_from(platform::AppHandle& app, std::string_view id, Catalogue catalogue,
                          const ModelSource& source);

// A running install's entry in ACTIVE_DOWNLOADS; releasing it removes the entry.
class DownloadRegistration {
 public:
  explicit DownloadRegistration(std::string id) : id_(std::move(id)) {}
  DownloadRegistration(DownloadRegistration&& other) noexcept : id_(std::move(other.id_)), live_(other.live_) {
    other.live_ = false;
  }
  DownloadRegistration& operator=(DownloadRegistration&&) = delete;
  ~DownloadRegistration();

 private:
  std::string id_;
  bool live_ = true;
};

// Enters `id` into ACTIVE_DOWNLOADS, or answers none when it is already there.
std::optional<DownloadRegistration> register_download(std::string_view id);

// Emits "vl://dictation-download" {id, received, total, fraction} to all windows; fraction is
// received / total capped at 1, and 0 when total is 0.
void emit_download_progress(platform::AppHandle& app, std::string_view id, std::uint64_t received,
                            std::uint64_t total);

// "the download did not match the expected size ({length} of {expected} bytes)"
std::string size_mismatch_error(std::uint64_t length, std::uint64_t expected);

// Size first, then the digest compared without regard to ASCII case. Errors: size_mismatch_error,
// "the downloaded model failed its integrity check".
Status verify_model_file(std::uint64_t received, std::uint64_t expected_bytes, std::string_view digest,
                         std::string_view expected_sha256);

// 64 lower-case hexadecimal characters.
std::string digest_hex(const std::array<std::uint8_t, 32>& digest);

// "{code} {standard reason phrase}", or "{code} <unknown status code>".
std::string status_with_reason(int code);

}  // namespace yx::dictation
