// The asynchronous worker pool with its blocking threads.
//
// Asynchronous commands are handed here at once by the dispatcher. `spawn` runs a task on one of a
// fixed set of worker threads (one per core); `run_blocking` runs a long, blocking step (device
// probes, capture start and stop, transcription) on a separate, growing set of blocking threads and
// waits for it, so those steps never occupy a worker. The application creates one pool at start-up
// and keeps it until the process ends. Its threads are never joined (the process exits without
// clean-up), so the pool's state is never freed either: a pool must not be destroyed while tasks
// it was given may still run.
#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace yx::platform {

class WorkerPool {
 public:
  // Starts the worker threads, one per core.
  WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `task` for a worker thread. Tasks start in the order they were spawned. A task must not
  // throw; one that does is caught and dropped.
  void spawn(std::function<void()> task);

  // Queues `task` for a blocking thread; a new thread is started when none is idle.
  void spawn_blocking(std::function<void()> task);

  // Runs `f` on a blocking thread and waits for its result.
  template <class F>
  auto run_blocking(F f) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    spawn_blocking([promise, f = std::move(f)]() mutable {
      if constexpr (std::is_void_v<R>) {
        f();
        promise->set_value();
      } else {
        promise->set_value(f());
      }
    });
    return future.get();
  }

  std::size_t worker_count() const;

  struct Impl;

 private:
  Impl* impl_;  // never freed: the threads may outlive the pool object
};

}  // namespace yx::platform
