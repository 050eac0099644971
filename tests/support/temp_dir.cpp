#include "support/temp_dir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace yx::test {

namespace {

fs::path utf8_path(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string utf8_text(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A name no other folder has: the clock and a sequence make it unlikely to be taken, and the
// folder is created only when it did not exist (create_directory answers false for a taken name),
// so concurrent tests of one or several processes never share a folder.
fs::path fresh_folder(const std::string& tag) {
  static std::atomic<unsigned> sequence{0};
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string name = tag + "-" + std::to_string(now) + "-" + std::to_string(sequence++);
    fs::path candidate = base / utf8_path(name);
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) return candidate;
  }
  throw std::runtime_error("no fresh temporary folder could be made");
}

}  // namespace

TempDir::TempDir(const std::string& tag) : path_(fresh_folder(tag)) {}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + utf8_text(path));
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(utf8_text(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + utf8_text(path));
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace yx::test
