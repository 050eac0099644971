// The built-in catalogue of speech models, the models folder and the choice of the model to use.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "dictation/dictation_types.h"
#include "platform/app_handle.h"

namespace yx::dictation {

// One row of the catalogue. `file` is the name inside the models folder and the last component of
// the download address; `sha256` is the digest of exactly the file the model host serves.
struct SpeechModel {
  std::string_view id;
  std::string_view label;
  std::string_view file;
  std::string_view sha256;
  std::uint64_t bytes;
};

// From the smallest and fastest to the largest and most accurate; the order is behaviour: listings
// follow it and the model choice walks it backwards.
inline constexpr std::array<SpeechModel, 3> kModelCatalogue{{
    {"tiny", "Tiny \u2014 fastest, roughest (75 MB)", "ggml-tiny.bin",
     "be07e048e1e599ad46341c8d2a135645097a538221678b7acdd1b1919c6e1b21", 77'691'713},
    {"base", "Base \u2014 the balanced pick (142 MB)", "ggml-base.bin",
     "60ed5bc3dd14eea856493d334349b405782ddcaf0028d4b5df4088345fba2efe", 147'951'465},
    {"small", "Small \u2014 most accurate, slowest (466 MB)", "ggml-small.bin",
     "1be3a9b2063867b937e64e2ec7483364a79917e157fa98c5d94b5c1fffea987b", 487'601'967},
}};

using Catalogue = std::span<const SpeechModel>;

// "whisper-models" inside the per-user data folder, created with its missing parents. Errors: the
// path resolver's text ("unknown path"), or the I/O error text of the creation.
Result<std::filesystem::path> models_dir(const platform::AppHandle& app);

// A path holds an installed model when its metadata can be read, following links, and it is not a
// directory. Size and digest are not looked at.
bool is_installed_model_file(const std::filesystem::path& path);

// The catalogue's rows as entries, in order; with no folder nothing is installed. Never fails.
std::vector<ModelEntry> list_catalogue(const std::optional<std::filesystem::path>& folder,
                                       Catalogue catalogue = kModelCatalogue);

// The most accurate installed model's path (the last installed row wins), or none, also when the
// models folder cannot be had.
std::optional<std::filesystem::path> find_installed_model(const platform::AppHandle& app,
                                                          Catalogue catalogue = kModelCatalogue);

// The row whose id equals `id` byte for byte, or nullptr.
const SpeechModel* find_catalogue_row(std::string_view id, Catalogue catalogue = kModelCatalogue);

}  // namespace yx::dictation
