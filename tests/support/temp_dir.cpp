#include "support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace yx::test {

namespace {

// A name part no other folder has: random, and created exclusively (create_directory fails when the
// name exists), so concurrent tests never share a folder.
fs::path fresh_folder(const std::string& tag) {
  static std::atomic<unsigned> sequence{0};
  std::random_device random;
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = tag + "-" + std::to_string(random()) + "-" + std::to_string(sequence++);
    fs::path candidate = base / fs::path(std::u8string(name.begin(), name.end()));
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
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace yx::test
