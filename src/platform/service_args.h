// The arguments of the platform's own page commands (the event bus, web views, windows, the SQL
// service), read apart from the GTK calls that use them so that tests and the bridge's fuzz test
// can drive every reader directly.
//
// Each reader refuses a wrong type with a text (never takes it for a default, never throws); a
// payload that is not a JSON object is refused by the reader too (ArgReader::value's text). These
// services keep the refusal texts their pages know: "invalid args `{key}`: {reason}" for the core
// services, ArgReader::refusal's form for the SQL service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "platform/args.h"

namespace yx::platform {

// "invalid args `{key}`: {reason}", the core services' refusal.
Failure core_refusal(std::string_view key, std::string_view reason);

// "event": a non-empty text ("expected a string", "the event name is empty").
Result<std::string> event_name(ArgReader& args);

// "payload": the JSON text an event's listeners get, the page's value with its keys in byte
// order; "null" when absent.
Result<std::string> event_payload(ArgReader& args);

// "target" of emit_to: a window label, or an object {kind, label} ("" when it has no label, which
// names no window). Anything else: "expected a window label".
Result<std::string> emit_target(ArgReader& args);

// "handler" of listen: a callback id, an integer 0..2^32-1 ("expected a callback id").
Result<std::uint32_t> callback_id(ArgReader& args);

// "eventId" of unlisten: a non-negative integer, or none when absent ("expected an event id").
Result<std::optional<std::uint64_t>> event_id(ArgReader& args);

// "label": a window's label, or none when absent ("expected a string").
Result<std::optional<std::string>> optional_label(ArgReader& args);

// "x" and "y" of monitor_from_point: numbers, 0 when absent ("expected a number").
Result<std::pair<double, double>> point(ArgReader& args);

// "value" of set_size ("width", "height") and set_position ("x", "y"): {type: "Logical" |
// "Physical", <first>, <second>}, absent fields 0, an absent type Logical, an absent value all
// absent. Anything else, a number beyond a billion pixels included, is refused with `expected`
// ("expected a size", "expected a position").
struct PixelPair {
  double first = 0;
  double second = 0;
  bool physical = false;
};
Result<PixelPair> pixel_pair(ArgReader& args, const char* first, const char* second, std::string_view expected);

// A text argument of the SQL service's command `command` ("load", "execute", ...):
// "invalid args `{key}` for command `{command}`: expected a string" when absent or of another type.
Result<std::string> sql_text(ArgReader& args, std::string_view command, const char* key);

// "values" of execute and select: the page's value as it wrote it (keys in its order), an empty
// array when absent. Its type is the service's to check.
Result<nlohmann::ordered_json> sql_values(ArgReader& args);

// "options" of the notification service's notify: {title, body?, icon?}, body and icon "" when
// absent. Options that are not an object with a text title (or a payload that is not an object):
// "expected options with a title"; a body or icon of another type: ArgReader::refusal("notify",
// "options.body", "invalid type: ..., expected a string").
struct NotificationOptions {
  std::string title;
  std::string body;
  std::string icon;
};
Result<NotificationOptions> notification_options(ArgReader& args);

// "path" and "data" of the file service's write_text_file, both texts, else "expected a path and
// a text".
struct TextToSave {
  std::string path;
  std::string data;
};
Result<TextToSave> text_to_save(ArgReader& args);

}  // namespace yx::platform
