// Prints the updater's figures against the loopback update host: the check's round trip, and for
// a 100 MB package the time to download, verify and install it and the process's peak resident
// memory, for a prehashed ("ED") and a legacy ("Ed") signature; and the signature check alone.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/plugins/updater/minisign.h"
#include "platform/plugins/updater/updater.h"
#include "signing.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using namespace yx;
using platform::updater::Update;
using platform::updater::Updater;
using platform::updater::UpdaterConfig;
using Clock = std::chrono::steady_clock;

// Signs a generated package, serves a feed from a loopback host, and then times three things in
// turn: the check, the full install, and the signature check on its own. Work that holds the
// package in memory runs in forked children, which inherit the key and configuration but can hand
// back only files, printed lines and a success flag. The feed files must therefore be on disk
// before the parent reads the signatures and writes latest.json. The first failure ends the run
// with status 1.
constexpr std::size_t kPackageBytes = 100u << 20;

// Runs `work` in a child process of its own (so that what it holds in memory is its own) and
// answers whether it succeeded.
template <class Work>
bool in_child(Work work) {
  // Text still buffered at the fork would be copied into the child and printed twice.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    const bool ok = work();
    std::fflush(stdout);
    // _exit skips the exit handlers and static destructors inherited from the parent. It does not
    // flush stdio either, hence the flush just before.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal counts as a failure too, since WIFEXITED is then false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Linux reports ru_maxrss in KiB. It is a high-water mark that does not fall when memory is freed,
// so two measurements in one process would blur into each other.
long peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
  test::TempDir feed("yx-bench-update-feed");
  test::TempDir install("yx-bench-update-install");
  const auto key = test::SigningKey::generate();
  // The package and its signatures are made in a child, so that this process never holds 100 MB.
  const bool made = in_child([&] {
    std::string package(kPackageBytes, '\0');
    // Keeps bits 24 to 31 of the product, a cheap repeatable pattern: i = 1 gives 0x9E and i = 2
    // gives 0x3C.
    for (std::size_t i = 0; i < package.size(); ++i) package[i] = static_cast<char>(i * 2654435761u >> 24);
    test::write_file(feed / "package", package);
    test::write_file(feed / "prehashed.sig", key.signature_file(package, true, "bench"));
    test::write_file(feed / "legacy.sig", key.signature_file(package, false, "bench"));
    return true;
  });
  if (!made) return 1;
  const std::string prehashed = test::read_file(feed / "prehashed.sig");
  const std::string legacy = test::read_file(feed / "legacy.sig");
  // The host's port is not known yet, so the package address here is only a filler; the installs
  // below build their own from `origin`. The version must be above the configured 0.8.0 for the
  // check to find an update.
  test::write_file(feed / "latest.json",
                   nlohmann::json({{"version", "0.8.1"},
                                   {"platforms",
                                    {{"linux-x86_64", {{"url", "https://x/package"}, {"signature", test::base64(prehashed)}}}}}})
                       .dump());

  test::ChildProcess host({"python3", YX_UPDATE_HOST, "--root", feed.path().string()});
  // Parsing with exceptions off turns an empty or broken line into a discarded value, which is not
  // an object and so ends in the message below.
  const auto started = nlohmann::json::parse(host.read_line(), nullptr, false);
  if (!started.is_object()) {
    std::fprintf(stderr, "the loopback update host did not start\n");
    return 1;
  }
  const std::string origin = "https://127.0.0.1:" + std::to_string(started["port"].get<int>());
  UpdaterConfig config;
  config.endpoint = origin + "/latest.json";
  config.public_key = key.public_key_setting();
  config.ca_file = started["ca"].get<std::string>();
  config.current_version = {0, 8, 0};
  config.current_version_text = "0.8.0";
  config.install_target = install / "yoxel";

  std::vector<double> checks;
  for (int i = 0; i < 15; ++i) {
    const auto start = Clock::now();
    // A new Updater for each run, so its construction is part of the time and no state held in the
    // object carries over.
    auto found = Updater(config).check();
    checks.push_back(ms_since(start));
    if (!found || !*found) {
      std::fprintf(stderr, "the check found nothing: %s\n", found ? "no update" : found.error().c_str());
      return 1;
    }
  }
  std::sort(checks.begin(), checks.end());
  std::printf("updater check round trip (loopback, TLS)   median %7.2f ms  worst %7.2f ms  (%zu runs)\n",
              checks[checks.size() / 2], checks.back(), checks.size());

  // Each measurement runs in a child process, whose peak memory is its own.
  for (const auto& [name, signature] : {std::pair{"ED (prehashed)", &prehashed}, std::pair{"Ed (legacy)", &legacy}}) {
    // Puts a three-byte file back at the target, so that the second install does not start from
    // what the first one left there.
    test::write_file(config.install_target, "old");
    const bool installed = in_child([&] {
      Updater updater(config);
      // Filled in by hand rather than taken from check(), because the feed carries only the
      // prehashed signature and the legacy one has to be installed as well.
      const Update update{{"0.8.1", std::nullopt, std::nullopt, origin + "/package", *signature}, "0.8.0"};
      const long before = peak_rss_mib();
      const auto start = Clock::now();
      auto done = updater.download_and_install(update, nullptr);
      if (!done) {
        std::fprintf(stderr, "install failed: %s\n", done.error().c_str());
        return false;
      }
      std::printf("updater download+verify+install, 100 MB, %-15s %8.1f ms  peak RSS %ld MiB (%ld MiB before)\n",
                  name, ms_since(start), peak_rss_mib(), before);
      return true;
    });
    if (!installed) return 1;
  }
  const auto key_read = platform::updater::read_public_key(config.public_key);
  for (const auto& [name, signature] : {std::pair{"ED (prehashed)", &prehashed}, std::pair{"Ed (legacy)", &legacy}}) {
    const bool verified = in_child([&] {
      // Read before the clock starts, so that disk time stays out of the figure.
      const std::string package = test::read_file(feed / "package");
      auto sig = platform::updater::read_signature(*signature);
      const auto start = Clock::now();
      platform::updater::SignatureCheck check(*key_read, *sig);
      // Feeds the package in 64 KiB pieces, 1,600 of them for these 104,857,600 bytes. The clock
      // is read only after finish(), so whatever work is left to that call is counted.
      for (std::size_t at = 0; at < package.size(); at += 1 << 16)
        check.update(std::as_bytes(std::span(package.data() + at, std::min<std::size_t>(1 << 16, package.size() - at))));
      const bool ok = check.finish().ok();
      std::printf("updater signature check alone, 100 MB in memory, %-15s %8.1f ms\n", name, ms_since(start));
      return ok;
    });
    if (!verified) return 1;
  }
  return 0;
}
