/*
 * Locates the models folder and decides from the file system which catalogue rows are installed.
 * Nothing is cached, so each listing or choice reflects the files present at that moment. The
 * catalogue is passed in as a span, and its row order drives both the listing and the choice.
 */
#include "dictation/catalogue.h"

#include <system_error>

#include "os/file_ops.h"
#include "dictation/dictation.h"

namespace yx::dictation {

Result<std::filesystem::path> models_dir(const platform::AppHandle& app) {
  auto base = app.app_data_dir();
  if (!base) return std::move(base).take_failure();
  std::filesystem::path dir = *base / "whisper-models";
  if (Status made = os::create_directories(dir); !made) return std::move(made).take_failure();
  return dir;
}

bool is_installed_model_file(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::vector<ModelEntry> list_catalogue(const std::optional<std::filesystem::path>& folder, Catalogue catalogue) {
  std::vector<ModelEntry> entries;
  entries.reserve(catalogue.size());
  for (const auto& row : catalogue) {
    const bool installed = folder && is_installed_model_file(*folder / row.file);
    entries.push_back({std::string(row.id), std::string(row.label), row.bytes, installed});
  }
  return entries;
}

std::optional<std::filesystem::path> find_installed_model(const platform::AppHandle& app, Catalogue catalogue) {
  auto dir = models_dir(app);
  if (!dir) return std::nullopt;
  // Walks from the last row: with "tiny" and "small" installed, "small" is returned and "tiny" is
  // not looked at.
  for (auto row = catalogue.rbegin(); row != catalogue.rend(); ++row) {
    auto path = *dir / row->file;
    if (is_installed_model_file(path)) return path;
  }
  return std::nullopt;
}

// The pointer refers into the catalogue's own storage and is valid as long as that storage is.
const SpeechModel* find_catalogue_row(std::string_view id, Catalogue catalogue) {
  for (const auto& row : catalogue)
    if (row.id == id) return &row;
  return nullptr;
}

Result<std::vector<ModelEntry>> Dictation::models(const platform::AppHandle& app) {
  auto dir = models_dir(app);
  // A folder failure is turned into "nothing installed", so its error text is dropped here.
  return list_catalogue(dir ? std::optional(*dir) : std::nullopt, catalogue_);
}

}  // namespace yx::dictation
