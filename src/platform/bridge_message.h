// The command bridge's reading of one script message: what the page API posts for a command, and
// the checks a message passes before it becomes a request.
//
// The injected page API (config/page_api/core.js) exists only in the top frame of the program's own
// pages and posts {key, cmd, payload} (the arguments as JSON text) or {key, cmd, bytes} (a byte
// body, given to invoke as a typed array or an ArrayBuffer, as base64 text: WebKit would hand a
// typed array over as a plain object of numbered keys). The window's message handler itself is reachable from every frame of
// its page, and WebKit does not tell which frame posted: the invoke key, a random value made per
// process and known only to the injected script, is what sets the page API's messages apart.
//
// The window's own checks (the page's address) and the extraction of the values from the script
// message are the host's (bridge.cpp); everything here is plain data, so tests and the fuzz test
// can drive it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/command.h"

namespace yx::platform {

// Arguments nested deeper than this are refused before anything walks them: readers and services
// copy and write JSON values recursively, and a deeper value could exhaust a thread's stack.
inline constexpr std::size_t kMaxArgumentDepth = 512;

// The answer to a message that does not come from the page API: one without the right invoke key
// (another frame's, or a script's that posted to the handler itself).
inline constexpr std::string_view kForeignCaller = "commands are only accepted from the program's own pages";

// The answer to a message without a command name.
inline constexpr std::string_view kInvalidMessage = "invalid command message";

// One script message as the host read it.
struct BridgeMessage {
  enum class Body {
    json,     // `json` holds the arguments' JSON text
    bytes,    // `bytes_base64` holds a byte body as base64 text
    missing,  // neither a "payload" nor a "bytes" property
    other,    // a payload or bytes that are not text
  };

  std::optional<std::string> key;   // the "key" property when it is text
  std::optional<std::string> name;  // the "cmd" property when it is text, every byte of it (a NUL
                                    // included), so the name is compared whole
  Body body = Body::missing;
  std::string json;
  std::string bytes_base64;
};

// The request a message stands for (its name and payload; the caller adds the window, the
// application and the responder), or the text that refuses it, checked in this order:
//   kForeignCaller                  no invoke key, or not `invoke_key` (compared in constant time)
//   kInvalidMessage                 no command name
//   "invalid args for command `{name}`: expected a JSON object of arguments or a byte body"
//                                   a body that is missing, of another kind, or bytes that are not
//                                   well-formed base64 (padded, no other characters)
//   "invalid args for command `{name}`: the arguments are nested deeper than 512 levels"
// `invoke_key` must not be empty.
Result<CommandRequest> read_bridge_message(BridgeMessage message, std::string_view invoke_key);

// The deepest nesting of arrays and objects in a JSON text, counted without parsing it (brackets
// inside strings do not count) and without looking further once `limit` is passed, so the answer
// is at most limit + 1. Not a validity check: malformed text is counted the same way.
std::size_t json_depth(std::string_view text, std::size_t limit = kMaxArgumentDepth);

// The bytes of well-formed base64 text (the standard alphabet, padded to a multiple of four, no
// white space or other characters), or nothing.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

// Whether two keys are equal, taking the same time whatever their content (the length of `secret`
// alone may show).
bool same_key(std::string_view given, std::string_view secret);

}  // namespace yx::platform
