#include "platform/worker_pool.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace yx::platform {

namespace {

// A FIFO of tasks served by threads. `grow` starts a thread whenever a task arrives and no thread is
// idle (the blocking set); idle growing threads end after a while so a burst leaves nothing behind.
class TaskQueue {
 public:
  explicit TaskQueue(bool grow) : grow_(grow) {}

  void push(std::function<void()> task) {
    bool start_thread = false;
    {
      std::lock_guard lock(mu_);
      tasks_.push_back(std::move(task));
      if (grow_ && idle_ == 0) {
        start_thread = true;
        ++threads_;
      }
    }
    if (start_thread) {
      std::thread([this] { serve(); }).detach();
    } else {
      cv_.notify_one();
    }
  }

  void start_fixed(std::size_t n) {
    std::lock_guard lock(mu_);
    for (std::size_t i = 0; i < n; ++i) {
      ++threads_;
      std::thread([this] { serve(); }).detach();
    }
  }

  std::size_t threads() const {
    std::lock_guard lock(mu_);
    return threads_;
  }

 private:
  void serve() {
    std::unique_lock lock(mu_);
    for (;;) {
      ++idle_;
      bool have = grow_ ? cv_.wait_for(lock, std::chrono::seconds(10), [&] { return !tasks_.empty(); })
                        : (cv_.wait(lock, [&] { return !tasks_.empty(); }), true);
      --idle_;
      if (!have) {
        --threads_;
        return;
      }
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      try {
        task();
      } catch (...) {
        // A task answers its own request; an escaping exception has nobody to report to.
      }
      lock.lock();
    }
  }

  const bool grow_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  std::size_t idle_ = 0;
  std::size_t threads_ = 0;
};

}  // namespace

struct WorkerPool::Impl {
  TaskQueue workers{false};
  TaskQueue blocking{true};
};

WorkerPool::WorkerPool() : WorkerPool(std::thread::hardware_concurrency() == 0 ? 2 : std::thread::hardware_concurrency()) {}

WorkerPool::WorkerPool(std::size_t workers) : impl_(new Impl) { impl_->workers.start_fixed(workers == 0 ? 1 : workers); }

void WorkerPool::spawn(std::function<void()> task) { impl_->workers.push(std::move(task)); }

void WorkerPool::spawn_blocking(std::function<void()> task) { impl_->blocking.push(std::move(task)); }

std::size_t WorkerPool::worker_count() const { return impl_->workers.threads(); }

}  // namespace yx::platform
