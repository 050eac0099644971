/*
 * Makes uniquely named folders for tests and writes and reads whole files in binary mode, so line
 * ends stay as given. Creating a folder and both file helpers throw on failure, while the
 * destructor ignores what it cannot remove.
 */
#include "temp_folder.h"

#include <windows.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace yx::win32::testing {

TempFolder::TempFolder(const std::wstring& tag) {
  static std::atomic<unsigned> counter{0};
  for (;;) {
    path_ = fs::temp_directory_path() /
            (tag + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++) +
             L"-" + std::to_wstring(GetTickCount64()));
    if (CreateDirectoryW(path_.c_str(), nullptr)) return;
    // A taken name leads to another round with the next counter value; any other error would
    // repeat forever, so it throws.
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create a temporary folder");
  }
}

TempFolder::~TempFolder() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write a test file");
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read a test file");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace yx::win32::testing
