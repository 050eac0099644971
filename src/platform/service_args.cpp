/*
 * Turns the JSON arguments of page commands into typed values or a refusal text. Most readers
 * fetch a field through raw and test its outcomes in order: a refused payload, a null pointer for
 * an absent field, then the type of the value. What absence means differs by reader: a refusal, an
 * empty optional or a default. The notification and save readers instead answer an unusable
 * payload or a missing required field with one fixed text of their own.
 */
#include "platform/service_args.h"

#include <cmath>
#include <limits>

namespace yx::platform {

namespace {

using nlohmann::ordered_json;

// Compared with the absolute value, so 1000000000 and -1000000000 both still pass. The limit lies
// below 2147483647, the largest signed 32-bit integer.
constexpr double kMaxPixels = 1'000'000'000;

// The value under `key`, nullptr when absent, or the reader's refusal of the payload.
Result<const ordered_json*> raw(ArgReader& args, std::string_view key) { return args.value(key); }

// The text under `key` of `object`: empty when absent; another type is refused with the
// notification service's text.
Result<std::string> optional_option(const ordered_json& object, const char* key) {
  // Only a missing key counts as absent: a null stored under the key is not a string and is
  // refused.
  auto it = object.find(key);
  if (it == object.end()) return std::string();
  if (!it->is_string())
    return fail(ArgReader::refusal("notify", std::string("options.") + key,
                                   "invalid type: " + std::string(ArgReader::type_name(*it)) + ", expected a string"));
  return it->get<std::string>();
}

}  // namespace

Failure core_refusal(std::string_view key, std::string_view reason) {
  return fail("invalid args `" + std::string(key) + "`: " + std::string(reason));
}

// A missing name and one of another type get the same refusal; only an empty string has its own.
Result<std::string> event_name(ArgReader& args) {
  auto v = raw(args, "event");
  if (!v) return std::move(v).take_failure();
  if (!*v || !(*v)->is_string()) return core_refusal("event", "expected a string");
  std::string name = (*v)->get<std::string>();
  if (name.empty()) return core_refusal("event", "the event name is empty");
  return name;
}

// Any JSON type is accepted. Converting to the plain json type sorts the keys, so {"b":1,"a":2} is
// sent as {"a":2,"b":1}.
Result<std::string> event_payload(ArgReader& args) {
  auto v = raw(args, "payload");
  if (!v) return std::move(v).take_failure();
  // Listeners get the keys in byte order, as a plain JSON object orders them.
  return *v ? nlohmann::json(**v).dump() : std::string("null");
}

// Accepts "main" as well as {"label":"main"}. An object without a label gives an empty string,
// while a missing target or a label that is not a string falls through to the refusal.
Result<std::string> emit_target(ArgReader& args) {
  auto v = raw(args, "target");
  if (!v) return std::move(v).take_failure();
  const ordered_json* target = *v;
  if (target && target->is_string()) return target->get<std::string>();
  if (target && target->is_object()) {
    auto label = target->find("label");
    if (label == target->end()) return std::string();
    if (label->is_string()) return label->get<std::string>();
  }
  return core_refusal("target", "expected a window label");
}

Result<std::uint32_t> callback_id(ArgReader& args) {
  auto v = raw(args, "handler");
  if (!v) return std::move(v).take_failure();
  // The type is tested before the value is read, and the value is read as 64 bits before
  // narrowing. 4294967295 passes; 4294967297 is refused here, where a bare cast would turn it into
  // 1. Negative numbers and fractions fail the type test.
  if (!*v || !(*v)->is_number_unsigned() || (*v)->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
    return core_refusal("handler", "expected a callback id");
  return static_cast<std::uint32_t>((*v)->get<std::uint64_t>());
}

// Absence is a success with an empty optional, so callers have to tell it apart from a failure.
Result<std::optional<std::uint64_t>> event_id(ArgReader& args) {
  auto v = raw(args, "eventId");
  if (!v) return std::move(v).take_failure();
  if (!*v) return std::optional<std::uint64_t>();
  if (!(*v)->is_number_unsigned()) return core_refusal("eventId", "expected an event id");
  return std::optional<std::uint64_t>((*v)->get<std::uint64_t>());
}

Result<std::optional<std::string>> optional_label(ArgReader& args) {
  auto v = raw(args, "label");
  if (!v) return std::move(v).take_failure();
  if (!*v) return std::optional<std::string>();
  if (!(*v)->is_string()) return core_refusal("label", "expected a string");
  return std::optional<std::string>((*v)->get<std::string>());
}

// A missing coordinate counts as 0, so {"x":5} gives (5, 0). No range is applied here, unlike in
// pixel_pair.
Result<std::pair<double, double>> point(ArgReader& args) {
  double xy[2] = {0, 0};
  const char* keys[2] = {"x", "y"};
  for (int i = 0; i < 2; ++i) {
    auto v = raw(args, keys[i]);
    if (!v) return std::move(v).take_failure();
    if (*v && !(*v)->is_number()) return core_refusal(keys[i], "expected a number");
    if (*v) xy[i] = (*v)->get<double>();
  }
  return std::pair<double, double>(xy[0], xy[1]);
}

// The caller names the two fields and supplies the one refusal text used for every malformed part.
// Whatever the page leaves out keeps its PixelPair default, down to a missing "value", which reads
// as an empty object.
Result<PixelPair> pixel_pair(ArgReader& args, const char* first, const char* second, std::string_view expected) {
  auto v = raw(args, "value");
  if (!v) return std::move(v).take_failure();
  // Static, so the reference below can bind to either object without a copy.
  static const ordered_json kEmpty = ordered_json::object();
  const ordered_json& value = *v ? **v : kEmpty;
  if (!value.is_object()) return core_refusal("value", expected);
  PixelPair pair;
  auto type = value.find("type");
  if (type != value.end()) {
    if (!type->is_string()) return core_refusal("value", expected);
    // The match is exact: any other string, such as "physical", sets the flag to false.
    pair.physical = type->get<std::string>() == "Physical";
  }
  // Pairs each field name with the member it fills, so both fields go through the same tests.
  for (auto [key, slot] : {std::pair{first, &pair.first}, std::pair{second, &pair.second}}) {
    auto field = value.find(key);
    if (field == value.end()) continue;
    // Far beyond any screen, and past what a window size or position can hold.
    if (!field->is_number() || std::fabs(field->get<double>()) > kMaxPixels) return core_refusal("value", expected);
    *slot = field->get<double>();
  }
  return pair;
}

// The command and key go into the refusal, so one reader serves several commands. An empty text is
// accepted.
Result<std::string> sql_text(ArgReader& args, std::string_view command, const char* key) {
  auto v = raw(args, key);
  if (!v) return std::move(v).take_failure();
  if (!*v || !(*v)->is_string()) return fail(ArgReader::refusal(command, key, "expected a string"));
  return (*v)->get<std::string>();
}

// Without "values" the result is an empty array. A value that is present is copied as it is, and
// its type is not tested here.
Result<ordered_json> sql_values(ArgReader& args) {
  auto v = raw(args, "values");
  if (!v) return std::move(v).take_failure();
  return *v ? **v : ordered_json::array();
}

Result<NotificationOptions> notification_options(ArgReader& args) {
  // The payload is tested first because the result of value is dereferenced without a test for
  // failure. A payload that is not an object thus ends in the same refusal as missing options.
  const ordered_json* options = args.is_object() ? *args.value("options") : nullptr;
  if (!options || !options->is_object()) return fail("expected options with a title");
  auto title = options->find("title");
  if (title == options->end() || !title->is_string()) return fail("expected options with a title");
  // The JSON reader accepts only valid UTF-8, as GVariant strings require.
  auto body = optional_option(*options, "body");
  if (!body) return std::move(body).take_failure();
  auto icon = optional_option(*options, "icon");
  if (!icon) return std::move(icon).take_failure();
  return NotificationOptions{title->get<std::string>(), std::move(*body), std::move(*icon)};
}

// Both fields are required and must be strings, though either may be empty. As in
// notification_options, the payload test has to come before the dereference.
Result<TextToSave> text_to_save(ArgReader& args) {
  const ordered_json* path = args.is_object() ? *args.value("path") : nullptr;
  const ordered_json* data = args.is_object() ? *args.value("data") : nullptr;
  if (!path || !path->is_string() || !data || !data->is_string()) return fail("expected a path and a text");
  return TextToSave{path->get<std::string>(), data->get<std::string>()};
}

}  // namespace yx::platform
