// The asynchronous worker pool with its blocking threads.
//
// Asynchronous commands are handed here at once by the dispatcher. `spawn` runs a short task on one
// of a fixed set of worker threads (one per core); `spawn_blocking` runs a long or blocking one
// (device probes, capture start and stop, transcription, a model download) on a separate, growing
// set of blocking threads. Nothing long may run on a worker, nor may a worker wait for a blocking
// thread: on a machine with one or two cores a single parked worker stalls every other command.
//
// The application creates one pool at start-up and keeps it until the process ends. Its threads are
// never joined (the process exits without clean-up), so the pool's state is never freed either: a
// pool must not be destroyed while tasks it was given may still run.
#pragma once

#include <cstddef>
#include <functional>

namespace yx::platform {

class WorkerPool {
 public:
  // Starts the worker threads, one per core.
  WorkerPool();
  // Starts exactly `workers` worker threads (at least one).
  explicit WorkerPool(std::size_t workers);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `task` for a worker thread. Tasks start in the order they were spawned. A task must not
  // throw; one that does is caught and dropped.
  void spawn(std::function<void()> task);

  // Queues `task` for a blocking thread; a new thread is started when none is idle.
  void spawn_blocking(std::function<void()> task);

  std::size_t worker_count() const;

  struct Impl;

 private:
  Impl* impl_;  // never freed: the threads may outlive the pool object
};

}  // namespace yx::platform
