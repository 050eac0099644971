// yx_resident_union PID...
//
// Prints "<all KiB> <anonymous KiB> <pages>" for the union of the resident pages of the given
// processes: a physical page mapped by several of them (a shared library's code, a shared memory
// buffer) counts once, which neither a sum of resident sizes (counts it in each) nor a sum of
// proportional sizes (splits it with every other process on the machine that maps it) does.
// "Anonymous" are the pages that belong to no file and are not shared memory. Needs the right to
// read page frame numbers (root, CAP_SYS_ADMIN); exits 2 without it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::uint64_t kPresent = 1ull << 63;
constexpr std::uint64_t kFileOrShared = 1ull << 61;
constexpr std::uint64_t kFrameMask = (1ull << 55) - 1;

struct Pages {
  std::unordered_set<std::uint64_t> all, anonymous;
  bool frames_hidden = false;  // present pages reported with frame 0: no right to see frames
};

void add_process(const std::string& pid, Pages& pages) {
  std::ifstream maps("/proc/" + pid + "/maps");
  const int pagemap = ::open(("/proc/" + pid + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC);
  if (!maps || pagemap < 0) {
    std::fprintf(stderr, "yx_resident_union: cannot read process %s\n", pid.c_str());
    if (pagemap >= 0) ::close(pagemap);
    return;
  }
  const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  std::vector<std::uint64_t> entries;
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream in(line);
    std::string range, perms;
    in >> range >> perms;
    // A mapping without any access right cannot be resident (reserved address space).
    if (perms.size() < 3 || perms.compare(0, 3, "---") == 0) continue;
    std::uint64_t start = 0, end = 0;
    if (std::sscanf(range.c_str(), "%" SCNx64 "-%" SCNx64, &start, &end) != 2 || end <= start) continue;
    for (std::uint64_t at = start; at < end;) {
      const std::uint64_t count = std::min<std::uint64_t>((end - at) / page, 1 << 16);
      entries.resize(count);
      const ssize_t got = ::pread(pagemap, entries.data(), count * 8, static_cast<off_t>(at / page * 8));
      if (got <= 0) break;  // [vsyscall] and the like cannot be read
      for (std::size_t i = 0; i < static_cast<std::size_t>(got) / 8; ++i) {
        const std::uint64_t e = entries[i];
        if (!(e & kPresent)) continue;
        const std::uint64_t frame = e & kFrameMask;
        if (frame == 0) {
          pages.frames_hidden = true;
          continue;
        }
        pages.all.insert(frame);
        if (!(e & kFileOrShared)) pages.anonymous.insert(frame);
      }
      at += static_cast<std::uint64_t>(got) / 8 * page;
    }
  }
  ::close(pagemap);
}

}  // namespace

int main(int argc, char** argv) {
  Pages pages;
  for (int i = 1; i < argc; ++i) add_process(argv[i], pages);
  if (pages.frames_hidden && pages.all.empty()) {
    std::fprintf(stderr, "yx_resident_union: page frames are hidden (run as root)\n");
    return 2;
  }
  const std::uint64_t kib = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) / 1024;
  std::printf("%zu %zu %zu\n", static_cast<std::size_t>(pages.all.size() * kib),
              static_cast<std::size_t>(pages.anonymous.size() * kib), pages.all.size());
  return 0;
}
