// Prints how long save_wallpaper_png takes for a 4 MB and a 25 MB PNG, and the process's peak
// resident memory before and after, so that a save that copies the image shows up.
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "support/fake_app.h"
#include "support/temp_dir.h"
#include "wallpaper/wallpaper.h"

namespace {

namespace fs = std::filesystem;

// Builds an image in memory, saves it seven times through the same app object, and sets the peak
// memory before the saves beside the peak after them. Since that peak never falls within a
// process, main runs the small size first; the other way round, the large image would hide what
// the small one adds. A failed save skips the remaining work and becomes the exit status.
long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::vector<std::uint8_t> png_of_size(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  const std::uint8_t signature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  std::copy(std::begin(signature), std::end(signature), bytes.begin());
  // Only the eight signature bytes are real PNG; the rest is a repeatable pattern, so `size` must
  // be at least 8.
  for (std::size_t i = 8; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
  return bytes;
}

int bench(const char* label, std::size_t size, const fs::path& dir) {
  constexpr int kRuns = 7;
  const auto bytes = png_of_size(size);
  // Taken once the image exists, so that its own bytes are in the baseline and growth comes from
  // what follows.
  const long rss_before = peak_rss_kib();
  yx::test::FakeApp app(dir);
  std::vector<double> ms;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    auto saved = yx::wallpaper::save_wallpaper_png(app, bytes);
    const auto end = std::chrono::steady_clock::now();
    if (!saved.ok()) {
      std::fprintf(stderr, "save_wallpaper_png failed: %s\n", saved.error().c_str());
      return 1;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("wallpaper save_wallpaper_png %-6s median %8.2f ms  min %8.2f ms  (%d runs)  "
              "peak RSS %ld KiB before, %ld KiB after\n",
              label, ms[kRuns / 2], ms.front(), kRuns, rss_before, peak_rss_kib());
  return 0;
}

}  // namespace

int main() {
  yx::test::TempDir root("yx-bench-wallpaper");
  int rc = bench("4 MB", 4u * 1024 * 1024, root / "app");
  if (rc == 0) rc = bench("25 MB", 26'214'400, root / "app");
  return rc;
}
