// A responder that records its one answer and the thread it came from, for tests that send
// requests through the dispatcher.
#pragma once

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/command.h"
#include "platform/dispatch.h"

namespace yx::test {

struct Answer {
  bool resolved = false;  // else rejected
  std::string text;       // the JSON value, or the rejection text
  std::thread::id thread;
  int count = 0;          // answers given; a request is answered exactly once
};

class RecordingResponder : public platform::Responder {
 public:
  void resolve(std::string json) override { record(true, std::move(json)); }
  void reject(std::string text) override { record(false, std::move(text)); }

  // The answer, waiting up to `patience` for one from another thread.
  std::optional<Answer> wait(std::chrono::milliseconds patience = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, patience, [&] { return answer_.count > 0; });
    if (answer_.count == 0) return std::nullopt;
    return answer_;
  }

  // The answer if one was given already.
  std::optional<Answer> now() {
    std::lock_guard lock(mutex_);
    if (answer_.count == 0) return std::nullopt;
    return answer_;
  }

 private:
  void record(bool resolved, std::string text) {
    std::lock_guard lock(mutex_);
    answer_.resolved = resolved;
    answer_.text = std::move(text);
    answer_.thread = std::this_thread::get_id();
    ++answer_.count;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  Answer answer_;
};

// Hands one request (arguments as JSON text) from `window`'s page load `page` to the dispatcher and
// answers the responder that records its answer; the request must name a registered command.
inline std::shared_ptr<RecordingResponder> dispatch_json(const platform::CommandRegistry& commands,
                                                         platform::WorkerPool& pool, platform::AppHandle& app,
                                                         std::string name, std::string window, std::string json,
                                                         std::uint64_t page = 0) {
  auto responder = std::make_shared<RecordingResponder>();
  platform::CommandRequest request;
  request.name = std::move(name);
  request.window = std::move(window);
  request.page = page;
  request.app = &app;
  request.payload.json = std::move(json);
  request.responder = responder;
  const bool known = platform::dispatch_command(commands, pool, std::move(request));
  if (!known) responder->reject("not a registered command");
  return responder;
}

}  // namespace yx::test
