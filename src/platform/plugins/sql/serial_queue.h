// A thread of its own that runs posted tasks one at a time, strictly in the order they were posted.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace yx::platform::sql {

class SerialQueue {
 public:
  SerialQueue();
  // Runs every task already posted, then ends the thread. Must not be called from the queue's
  // own thread.
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  // Queues `task` behind every task posted before it, from any thread. A task must not throw;
  // one that does is dropped and the queue goes on.
  void post(std::function<void()> task);

  std::thread::id thread_id() const { return thread_.get_id(); }

 private:
  void serve();

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the members above exist
};

}  // namespace yx::platform::sql
