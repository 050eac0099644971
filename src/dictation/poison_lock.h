// A mutex-guarded value that remembers a holder leaving by an exception.
//
// A guard taken while no exception was in flight marks the value poisoned when an exception
// passes through its scope; the mark stays for the life of the value. Each user decides what a
// poisoned value means for it.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>

namespace yx::dictation {

template <class T>
class Poisonable {
 public:
  class Guard {
   public:
    explicit Guard(Poisonable& owner)
        : owner_(owner), lock_(owner.mutex_), exceptions_at_entry_(std::uncaught_exceptions()) {}
    ~Guard() {
      if (std::uncaught_exceptions() > exceptions_at_entry_) owner_.poisoned_.store(true);
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    bool poisoned() const { return owner_.poisoned_.load(); }
    T& operator*() { return owner_.value_; }
    T* operator->() { return &owner_.value_; }

   private:
    Poisonable& owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_entry_;
  };

  Poisonable() = default;
  template <class... Args>
  explicit Poisonable(std::in_place_t, Args&&... args) : value_(std::forward<Args>(args)...) {}

  // Blocks until the lock is free. The guard answers poisoned() whatever the state.
  Guard lock() { return Guard(*this); }
  bool poisoned() const { return poisoned_.load(); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_{};
};

}  // namespace yx::dictation
