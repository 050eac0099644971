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

  // An array whose elements are integers 0..255, read whole before returning. Streams the payload
  // text (see above). An element of another type or range refuses the whole argument.
  Result<std::vector<std::uint8_t>> byte_array(std::string_view key);

  // A spring: an object with number fields "mass", "tension", "friction" (integers are taken as
  // numbers, other keys ignored) or an array of exactly those three numbers in that order. Reasons:
  // "missing field `{field}`", "invalid length {n}, expected struct Spring with 3 elements" (fewer),
  // "invalid length {n}, expected fewer elements in array" (more), "invalid type: {json type},
  // expected f64" / "... expected struct Spring".
  Result<Spring> spring(std::string_view key);

  // The reason of a refusal, without the surrounding "invalid args" text. Exposed so that callers
  // with their own reading rules (and tests) can build the same refusal text.
  static std::string refusal(std::string_view command, std::string_view key, std::string_view reason);

 private:
  struct Cache;
  // The value under `key`, nullptr when absent, or the refusal for a bytes payload or a payload
  // that is not a JSON object.
  Result<const nlohmann::json*> lookup(std::string_view key);
  Failure refuse(std::string_view key, std::string_view reason) const;
  Failure missing(std::string_view key) const;

  std::string_view command_;
  const Payload& payload_;
  std::unique_ptr<Cache> cache_;
};

}  // namespace yx::platform
