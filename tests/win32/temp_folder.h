// Test helpers for the Windows build: a throwaway folder and whole-file reads and writes.
#pragma once

#include <filesystem>
#include <string>

namespace yx::win32::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder (its name may carry `tag`, which may be
// non-ASCII), removed with everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::wstring& tag = L"yx");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& name) const { return path_ / name; }

 private:
  fs::path path_;
};

void write_file(const fs::path& path, const std::string& bytes);
std::string read_file(const fs::path& path);

}  // namespace yx::win32::testing
