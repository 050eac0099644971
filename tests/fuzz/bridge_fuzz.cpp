// Fuzz test of the command bridge's readers: whatever a page posts, reading it must answer a request
// or a refusal, and every argument reader must answer a value or a refusal, without a crash, a
// sanitizer finding or an exception. Run by CTest for a bounded time (tests/fuzz/CMakeLists.txt).
//
// An input is one script message, whose body is also tried as the value of every argument:
//   byte 0        bits 0-1: the key (0, 3: the invoke key; 1: none; 2: a wrong one)
//                 bits 2-3: the body (0: JSON text; 1: base64 bytes; 2: missing; 3: of another kind)
//   then          the command name up to the first newline (NULs and all), then the body's text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/args.h"
#include "platform/bridge_message.h"
#include "platform/service_args.h"

namespace {

using namespace yx::platform;

constexpr std::string_view kKey = "00112233445566778899aabbccddeeff";

// Reads the payload with every reader the program's and the platform's commands use, and does
// with the values what those commands do before their bodies run (copy and write JSON).
void read_everything(const Payload& payload) {
  {
    ArgReader args("fuzz", payload);
    (void)args.text("event");
    (void)args.optional_text("language");
    (void)args.u32("targetVersion");
    (void)args.i32("x");
    (void)args.boolean("immediate");
    (void)args.spring("sx");
    (void)args.is_object();
    if (auto v = args.value("values"); v && *v) {
      nlohmann::ordered_json copy = **v;
      (void)copy.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
  }
  {
    ArgReader args("fuzz", payload);  // streams the text afresh
    (void)args.byte_array("bytes");
  }
  ArgReader args("fuzz", payload);
  (void)event_name(args);
  (void)event_payload(args);
  (void)emit_target(args);
  (void)callback_id(args);
  (void)event_id(args);
  (void)optional_label(args);
  (void)point(args);
  (void)pixel_pair(args, "width", "height", "expected a size");
  (void)sql_text(args, "execute", "db");
  (void)sql_values(args);
  (void)notification_options(args);
  (void)text_to_save(args);
}

// Every argument key the readers look up, each holding the same value: any JSON value the fuzzer
// writes (a number, a string, an object, ...) is tried in every argument's place at once.
std::string every_key_holding(std::string_view value) {
  static const char* const kKeys[] = {"event", "payload", "target", "label", "handler", "eventId", "x", "y",
                                      "value", "db", "query", "values", "targetVersion", "language",
                                      "immediate", "sx", "bytes", "options", "path", "data"};
  std::string json = "{";
  for (const char* key : kKeys) {
    if (json.size() > 1) json += ",";
    json.append("\"").append(key).append("\":").append(value);
  }
  return json + "}";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const unsigned flags = static_cast<unsigned char>(input[0]);
  const std::string_view rest = input.substr(1);
  const std::size_t newline = rest.find('\n');
  const std::string_view name = rest.substr(0, newline);
  const std::string_view body = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);

  BridgeMessage message;
  const unsigned key_kind = flags & 3;
  if (key_kind == 0 || key_kind == 3) message.key = std::string(kKey);
  if (key_kind == 2) message.key = std::string(body.substr(0, kKey.size()));
  message.name = std::string(name);
  switch ((flags >> 2) & 3) {
    case 0:
      message.body = BridgeMessage::Body::json;
      message.json = std::string(body);
      break;
    case 1:
      message.body = BridgeMessage::Body::bytes;
      message.bytes_base64 = std::string(body);
      break;
    case 2:
      message.body = BridgeMessage::Body::missing;
      break;
    default:
      message.body = BridgeMessage::Body::other;
      break;
  }
  const bool keyed = message.key && *message.key == kKey;

  auto request = read_bridge_message(std::move(message), kKey);
  if (!request) return 0;
  // What the bridge lets through: the page API's own messages, their names whole, and no
  // arguments deeper than the limit.
  if (!keyed || request->name != name) __builtin_trap();
  if (!request->payload.is_bytes && json_depth(request->payload.json) > kMaxArgumentDepth) __builtin_trap();
  read_everything(request->payload);
  if (request->payload.is_bytes) return 0;

  BridgeMessage everywhere;
  everywhere.key = std::string(kKey);
  everywhere.name = "fuzz";
  everywhere.body = BridgeMessage::Body::json;
  everywhere.json = every_key_holding(request->payload.json);
  auto wrapped = read_bridge_message(std::move(everywhere), kKey);
  if (wrapped) read_everything(wrapped->payload);
  return 0;
}
