// The paths the user chose in a save dialog during this run: the only places a page may write a
// text file, each once.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace yx::platform {

class SaveGrants {
 public:
  // Records a path the user chose.
  void grant(std::string path) {
    std::lock_guard lock(mutex_);
    paths_.insert(std::move(path));
  }

  // True when `path` is, byte for byte, a path the user chose and no write has used yet; the grant
  // is used up by this call.
  bool take(std::string_view path) {
    std::lock_guard lock(mutex_);
    auto it = paths_.find(path);
    if (it == paths_.end()) return false;
    paths_.erase(it);
    return true;
  }

 private:
  std::mutex mutex_;
  std::multiset<std::string, std::less<>> paths_;
};

}  // namespace yx::platform
