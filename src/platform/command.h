// One request from a page to the back end, as the command bridge hands it to the dispatcher.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/app_handle.h"

namespace yx::platform {

// The one-time reply channel back to the calling page. Exactly one of resolve/reject is called,
// from any thread; the bridge carries the answer to the UI thread and drops it when the page that
// asked has since been reloaded or destroyed.
class Responder {
 public:
  virtual ~Responder() = default;
  // Resolves the page's promise with a JSON value, given as its serialised text.
  virtual void resolve(std::string json_value) = 0;
  // Rejects the page's promise with one plain error text.
  virtual void reject(std::string text) = 0;
};

// The arguments of a request: the JSON text of one object (the pages always send one, possibly
// empty), or a raw byte body. Kept as text so that a reader can stream a large argument (the
// wallpaper's byte array) without building a full JSON tree.
struct Payload {
  bool is_bytes = false;
  std::string json;                // the object's JSON text when !is_bytes
  std::vector<std::uint8_t> bytes;  // the raw body when is_bytes
};

// What a page receives when a command ended without answering (its handler failed in a way it
// did not report): the promise never stays open.
inline constexpr std::string_view kNoAnswer = "the command ended without an answer";

struct CommandRequest {
  std::string name;     // compared exactly
  std::string window;   // label of the calling window; empty when the caller is not a window's own view
  std::uint64_t page = 0;  // which load of that window's page called: later messages to a reloaded page are dropped
  AppHandle* app = nullptr;  // lives as long as the process
  Payload payload;
  std::shared_ptr<Responder> responder;
};

// Answers through `responder`: resolves with the JSON text of a value, or rejects with the failure
// text.
inline void answer(Responder& responder, const Result<std::string>& json_or_failure) {
  if (json_or_failure)
    responder.resolve(*json_or_failure);
  else
    responder.reject(json_or_failure.error());
}

}  // namespace yx::platform
