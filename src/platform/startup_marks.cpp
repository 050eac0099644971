/*
 * Keeps the first wall-clock time of each mark in a table of atomics, without a lock. A time is
 * printed by the thread that records it when printing is already on, else by the pass that turns
 * printing on.
 */
#include "platform/startup_marks.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace yx::platform {

namespace {

// Indexed by StartupMark's value, so the order must match the enum's.
constexpr const char* kNames[] = {"libraries-loaded", "web-context-ready", "web-process-up", "first-scheme-request",
                                  "window-shown"};
constexpr int kCount = sizeof kNames / sizeof kNames[0];

std::atomic<std::int64_t> recorded[kCount];  // microseconds since the epoch; 0 = not yet
std::atomic<bool> printing{false};

void print(int index, std::int64_t us) {
  std::fprintf(stderr, "yx-startup-mark %s %lld\n", kNames[index], static_cast<long long>(us));
  std::fflush(stderr);
}

}  // namespace

void mark_startup(StartupMark mark) {
  const int index = static_cast<int>(mark);
  const std::int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  std::int64_t unset = 0;
  // Stored before `printing` is read, while print_startup_marks sets the flag before reading
  // times, so a concurrent mark is not missed.
  if (!recorded[index].compare_exchange_strong(unset, now)) return;
  if (printing.load()) print(index, now);
}

void print_startup_marks() {
  if (printing.exchange(true)) return;
  for (int i = 0; i < kCount; ++i)
    if (std::int64_t us = recorded[i].load(); us != 0) print(i, us);
}

}  // namespace yx::platform
