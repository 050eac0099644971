// Argument readers: typed values out of a command request's payload.
//
// A page sends its arguments as one JSON object (Payload::json). `ArgReader` looks keys up in it and
// converts them to the kinds commands take. Every failure is the complete refusal text a page
// receives:
//   "invalid args `{key}` for command `{command}`: {reason}"
// where the reason is one of
//   "command {command} missing required key {key}"            (key absent, every kind but optional text)
//   "command {command} expected a value for key {key} but the IPC call used a bytes payload"
//   a description of the type or range mismatch, which names JSON types and the expected kind but
//   never the value itself ("invalid type: floating point, expected i32").
//
// The payload's JSON is parsed once per reader, on the first key read, and kept for later keys.
// `byte_array` instead streams the text (SAX) and keeps only the requested array, so a 25 MB
// wallpaper image never becomes a JSON tree; it does not use or fill the cached tree.
//
// Commands whose refusals have texts of their own (the platform's services keep the texts their
// pages know) read raw values with `value` and build their refusals themselves; they still never
// take a value of the wrong type for a missing one.
//
// A reader borrows the payload and the command name: both must outlive it. Not thread-safe; one
// reader serves one request on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "common/panel_types.h"
#include "common/result.h"
#include "platform/command.h"

namespace yx::platform {

// The refusal of the platform's own services (window, event, SQL, ...) for a payload that is not a
// JSON object.
inline constexpr std::string_view kArgumentsNotAnObject = "expected a JSON object of arguments";

class ArgReader {
 public:
  ArgReader(std::string_view command, const Payload& payload);
  ~ArgReader();
  ArgReader(const ArgReader&) = delete;
  ArgReader& operator=(const ArgReader&) = delete;

  // A JSON string.
  Result<std::string> text(std::string_view key);

  // A JSON string, or null; an absent key is also no value. Any other type is refused.
  Result<std::optional<std::string>> optional_text(std::string_view key);

  // A JSON integer within the kind's range. Fractions (10.5, also 10.0) and exponent forms (1e3)
  // are refused as floating point; integers out of range are refused as such.
  Result<std::uint32_t> u32(std::string_view key);
  Result<std::int32_t> i32(std::string_view key);

  // true or false.
  Result<bool> boolean(std::string_view key);

  // A channel to the page in its wire form "__CHANNEL__:<callback id>": the callback id. Anything
  // else is refused with "expected a channel"; `optional_channel` also takes an absent key or null
  // as no channel.
  Result<std::uint32_t> channel(std::string_view key);
  Result<std::optional<std::uint32_t>> optional_channel(std::string_view key);

  // An array whose elements are integers 0..255, read whole before returning. Streams the payload
  // text (see above). An element of another type or range refuses the whole argument.
  Result<std::vector<std::uint8_t>> byte_array(std::string_view key);

  // A spring: an object with number fields "mass", "tension", "friction" (integers are taken as
  // numbers, other keys ignored) or an array of exactly those three numbers in that order. Reasons:
  // "missing field `{field}`", "invalid length {n}, expected struct Spring with 3 elements" (fewer),
  // "invalid length {n}, expected fewer elements in array" (more), "invalid type: {json type},
  // expected f64" / "... expected struct Spring".
  Result<Spring> spring(std::string_view key);

  // The value under `key` as the page wrote it (objects keep their key order), nullptr when the
  // key is absent, or the refusal for a bytes payload or a payload that is not a JSON object.
  Result<const nlohmann::ordered_json*> value(std::string_view key);

  // Whether the payload is a JSON object (the empty text counts as one without keys).
  bool is_object();

  // "invalid args `{key}` for command `{command}`: {reason}" for this reader's command.
  Failure refuse(std::string_view key, std::string_view reason) const;

  // The refusal text for any command. Exposed so that callers with their own reading rules (and
  // tests) can build the same text.
  static std::string refusal(std::string_view command, std::string_view key, std::string_view reason);

  // The JSON reader's name for a value's type ("integer", "map", ...), for refusal reasons; never
  // the value itself, which can be a secret.
  static std::string_view type_name(const nlohmann::ordered_json& value);

 private:
  struct Cache;
  const nlohmann::ordered_json& tree();
  Failure missing(std::string_view key) const;

  std::string_view command_;
  const Payload& payload_;
  std::unique_ptr<Cache> cache_;
};

}  // namespace yx::platform

// Reads one argument into `var` inside a command handler, or leaves the handler with the refusal:
//   YX_ARG(version, call.args.u32("targetVersion"));
#define YX_ARG(var, read)  \
  auto var = (read);       \
  if (!var) return std::move(var).take_failure()
