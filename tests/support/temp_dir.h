// A fresh folder under the system's temporary folder, removed with everything in it at the end; and
// whole-file reads and writes and folder listings for setting up and checking what a test leaves.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace yx::test {

namespace fs = std::filesystem;

class TempDir {
 public:
  // The folder's name starts with `tag` (UTF-8, which may be non-ASCII) and ends with a part that
  // no other folder of this or another process has.
  explicit TempDir(const std::string& tag = "yx");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Writes `bytes` as the whole file (created or replaced). Throws when it cannot: a test set-up
// that fails must not pass silently.
void write_file(const fs::path& path, const std::string& bytes);

// The whole file. Throws when it cannot be read.
std::string read_file(const fs::path& path);

// The names of the entries of `folder`, sorted.
std::vector<std::string> names_in(const fs::path& folder);

}  // namespace yx::test
