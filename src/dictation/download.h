// Download and install of a catalogue model: registry of running installs, progress events and
// the final checks. The command body is install_model (dictation/dictation.h).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"
#include "dictation/catalogue.h"
#include "platform/app_handle.h"

namespace yx::dictation {

inline constexpr std::uint64_t kProgressStep = 1'048'576;
inline constexpr std::string_view kDownloadEvent = "vl://dictation-download";

// Where model files are fetched from: `base_url` + "/" + the row's file. `ca_file` replaces the
// system's trust anchors (used by tests with their own authority); verification stays on.
struct ModelSource {
  std::string base_url;
  std::optional<std::filesystem::path> ca_file;
};

// The built-in model host of this build (the YX_MODEL_HOST setting).
ModelSource default_model_source();

// The installs that run now, by model id: one download per model at a time.
class Downloads {
 public:
  // A running install's entry; releasing it removes the entry.
  class Registration {
   public:
    Registration(Downloads& owner, std::string id) : owner_(&owner), id_(std::move(id)) {}
    Registration(Registration&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)), id_(std::move(other.id_)) {}
    Registration& operator=(Registration&&) = delete;
    ~Registration();

   private:
    Downloads* owner_;
    std::string id_;
  };

  // Enters `id`, or answers none when it is already there.
  std::optional<Registration> enter(std::string_view id);

 private:
  std::mutex lock_;  // held only to scan or change the list
  std::vector<std::string> ids_;
};

// Dictation::install_model with the running installs, a catalogue and a source given; see
// dictation/dictation.h for the texts.
Status install_model_from(platform::AppHandle& app, Downloads& downloads, std::string_view id, Catalogue catalogue,
                          const ModelSource& source);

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
