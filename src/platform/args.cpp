/*
 * Reads typed arguments out of one command request's payload and builds the refusal when a value
 * does not fit. The typed readers other than `byte_array` go through `value`, which parses the
 * text on first use and yields a failure, a null pointer for an absent key, or a pointer into the
 * cached tree. The free helpers return bare reasons, and the reader wraps them with the key and
 * command name, so a failure coming from `value` must be passed on unwrapped. `byte_array` runs a
 * streaming scanner over the text instead.
 */
#include "platform/args.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

namespace yx::platform {

// The reader keeps objects in the page's key order: commands that store a value as JSON text
// (the SQL service's parameters) store it as the page wrote it.
using json = nlohmann::ordered_json;

namespace {

// Both integer kinds share one name, so a refusal does not depend on how nlohmann stored the
// number. The returned views point at literals and stay valid after the JSON value is gone.
std::string_view type_name(json::value_t t) {
  switch (t) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "integer";
    case json::value_t::number_float: return "floating point";
    case json::value_t::string: return "string";
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    case json::value_t::binary: return "bytes";
    case json::value_t::discarded: break;
  }
  return "value";
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}

std::string out_of_range(std::string_view expected) {
  return "invalid value: integer out of range, expected " + std::string(expected);
}

// An integer of type Int from a JSON value, or the reason it is not one. nlohmann keeps integer
// literals apart from those written with a fraction or exponent (number_float), so 10.0 and 1e3
// are refused as floating point, as they should be.
template <class Int>
Result<Int> to_integer(const json& v, std::string_view expected) {
  using limits = std::numeric_limits<Int>;
  // The unsigned test has to come first because `is_number_integer` is also true for unsigned
  // values; a literal above the int64 range would otherwise be read as a negative number. For i32,
  // 2147483647 passes and 2147483648 is refused.
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(limits::max())) return fail(out_of_range(expected));
    return static_cast<Int>(u);
  }
  if (v.is_number_integer()) {  // a negative literal
    auto i = v.get<std::int64_t>();
    // With u32 the lower limit is 0, so -1 is refused as out of range. With i32, -2147483648
    // passes and -2147483649 does not.
    if (i < static_cast<std::int64_t>(limits::min()) || i > static_cast<std::int64_t>(limits::max()))
      return fail(out_of_range(expected));
    return static_cast<Int>(i);
  }
  return fail(invalid_type(type_name(v.type()), expected));
}

// Integers are accepted and converted, so 10 gives 10.0; beyond 2^53 the conversion may round.
Result<double> to_f64(const json& v) {
  if (v.is_number()) return v.get<double>();
  return fail(invalid_type(type_name(v.type()), "f64"));
}

// A wrong type in a field that is present wins over a missing field: {"tension":"x"} is refused
// with "invalid type: string, expected f64", not for its missing `mass`. A null field counts as a
// wrong type too. Absent fields are then reported in the order mass, tension, friction, which
// differs from the order of examination.
Result<Spring> spring_from_object(const json& v) {
  std::optional<double> mass, tension, friction;
  // The fields are examined in the byte order of their names, whatever order the page wrote.
  const std::pair<const char*, std::optional<double>*> fields[] = {
      {"friction", &friction}, {"mass", &mass}, {"tension", &tension}};
  for (const auto& [name, slot] : fields) {
    auto field = v.find(name);
    if (field == v.end()) continue;
    auto number = to_f64(*field);
    if (!number) return std::move(number).take_failure();
    *slot = *number;
  }
  if (!mass) return fail("missing field `mass`");
  if (!tension) return fail("missing field `tension`");
  if (!friction) return fail("missing field `friction`");
  return Spring{*mass, *tension, *friction};
}

// Element types are checked before the length, and just for the first three elements: ["a"] is
// refused for the string, while [1,2,3,"x"] is refused for its length of 4.
Result<Spring> spring_from_array(const json& v) {
  double fields[3];
  std::size_t n = v.size();
  for (std::size_t i = 0; i < 3 && i < n; ++i) {
    auto number = to_f64(v[i]);
    if (!number) return std::move(number).take_failure();
    fields[i] = *number;
  }
  // This return also keeps the unset tail of `fields` from being read when the array is short.
  if (n < 3) return fail("invalid length " + std::to_string(n) + ", expected struct Spring with 3 elements");
  if (n > 3) return fail("invalid length " + std::to_string(n) + ", expected fewer elements in array");
  return Spring{fields[0], fields[1], fields[2]};
}

// SAX handler that keeps only the byte array under one top-level key and skips everything else.
// A key that occurs twice keeps its last value, as the tree reader does.
class ByteArrayScanner final : public nlohmann::json_sax<json> {
 public:
  // The scanner keeps a view of the key, so the key's text must outlive the parse.
  explicit ByteArrayScanner(std::string_view key) : key_(key) {}

  bool found = false;
  bool not_object = false;
  std::string reason;  // set when the value (or the payload) is unusable
  std::vector<std::uint8_t> bytes;

  bool null() override { return scalar(json::value_t::null); }
  bool boolean(bool) override { return scalar(json::value_t::boolean); }
  // The parser reports integers without a minus sign through `number_unsigned`, so an element
  // arriving here was written with one and is refused.
  bool number_integer(number_integer_t) override {
    if (in_array()) return refuse(out_of_range("u8"));
    return scalar(json::value_t::number_integer);
  }
  bool number_unsigned(number_unsigned_t u) override {
    if (in_array()) {
      if (u > 255) return refuse(out_of_range("u8"));
      bytes.push_back(static_cast<std::uint8_t>(u));
      return true;
    }
    return scalar(json::value_t::number_unsigned);
  }
  bool number_float(number_float_t, const string_t&) override { return scalar(json::value_t::number_float); }
  bool string(string_t&) override { return scalar(json::value_t::string); }
  bool binary(binary_t&) override { return scalar(json::value_t::binary); }

  bool start_object(std::size_t) override { return open(json::value_t::object); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::value_t::array); }
  bool end_array() override { return close(); }

  // Nested keys of the same name are ignored, because the comparison is made just at depth 1,
  // directly inside the top-level object.
  bool key(string_t& k) override {
    if (depth_ == 1) capture_next_ = (k == key_);
    return true;
  }

  // Malformed text after a complete array still refuses the argument, since the caller looks at
  // `reason` before it takes the bytes.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    if (reason.empty()) reason = "the arguments are not valid JSON";
    return false;
  }

 private:
  // Depth is 0 outside the payload, 1 inside the top-level object and 2 inside one of its values.
  // `open` refuses containers within the wanted array, so depth 2 while capturing means an element
  // of that array.
  bool in_array() const { return capturing_ && depth_ == 2; }

  bool refuse(std::string r) {
    reason = std::move(r);
    return false;  // stops the parse: the argument is refused whatever follows
  }

  // A value that is not a container.
  bool scalar(json::value_t t) {
    if (depth_ == 0) {
      not_object = true;
      return refuse(invalid_type(type_name(t), "a map"));
    }
    if (in_array()) return refuse(invalid_type(type_name(t), "u8"));
    // The key counts as found even when its value is refused, and null is no exception: it gives
    // "invalid type: null, expected a sequence" rather than a missing key.
    if (depth_ == 1 && capture_next_) {
      capture_next_ = false;
      found = true;
      return refuse(invalid_type(type_name(t), "a sequence"));
    }
    return true;
  }

  // The checks run before the depth grows, so `depth_` still describes the container that encloses
  // the new one.
  bool open(json::value_t t) {
    if (depth_ == 0 && t != json::value_t::object) {
      not_object = true;
      return refuse(invalid_type(type_name(t), "a map"));
    }
    if (in_array()) return refuse(invalid_type(type_name(t), "u8"));
    if (depth_ == 1 && capture_next_) {
      capture_next_ = false;
      found = true;
      if (t != json::value_t::array) return refuse(invalid_type(type_name(t), "a sequence"));
      capturing_ = true;
      // Drops the bytes of an earlier occurrence: {"k":[1],"k":[2]} yields just 2.
      bytes.clear();
    }
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    // Back at depth 1 a top-level value has ended. If capturing stayed on, the numbers of an array
    // under the next key would be appended to `bytes`.
    if (depth_ == 1) capturing_ = false;
    return true;
  }

  std::string_view key_;
  int depth_ = 0;
  bool capture_next_ = false;
  bool capturing_ = false;
};

}  // namespace

struct ArgReader::Cache {
  json tree;
};

ArgReader::ArgReader(std::string_view command, const Payload& payload) : command_(command), payload_(payload) {}
// Defined here because destroying the `unique_ptr` needs the complete `Cache` type, which the
// header merely declares.
ArgReader::~ArgReader() = default;

std::string ArgReader::refusal(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return text;
}

// The qualification is needed: inside the class this member hides the free function, and an
// unqualified call would come back here. The other methods pass a bare JSON type to this member,
// and nlohmann converts it to an empty value of that type.
std::string_view ArgReader::type_name(const json& value) { return yx::platform::type_name(value.type()); }

Failure ArgReader::refuse(std::string_view key, std::string_view reason) const {
  return fail(refusal(command_, key, reason));
}

// The command and key appear twice in the result: "invalid args `id` for command `x`: command x
// missing required key id".
Failure ArgReader::missing(std::string_view key) const {
  std::string reason = "command ";
  reason.append(command_).append(" missing required key ").append(key);
  return refuse(key, reason);
}

// Parsing is told not to throw, so malformed text becomes a discarded value. That value is cached
// as well, and later reads refuse without parsing again.
const json& ArgReader::tree() {
  if (!cache_) {
    cache_ = std::make_unique<Cache>();
    // An empty text is a request without arguments.
    cache_->tree = payload_.json.empty() ? json::object() : json::parse(payload_.json, nullptr, false);
  }
  return cache_->tree;
}

bool ArgReader::is_object() { return !payload_.is_bytes && tree().is_object(); }

// The pointer refers into the cached tree and is valid as long as the reader lives.
Result<const json*> ArgReader::value(std::string_view key) {
  if (payload_.is_bytes) {
    std::string reason = "command ";
    reason.append(command_).append(" expected a value for key ").append(key).append(
        " but the IPC call used a bytes payload");
    return refuse(key, reason);
  }
  const json& tree = this->tree();
  // Tested before the object check, which a discarded value would also fail, but with a misleading
  // type reason.
  if (tree.is_discarded()) return refuse(key, "the arguments are not valid JSON");
  if (!tree.is_object()) return refuse(key, invalid_type(type_name(tree.type()), "a map"));
  auto it = tree.find(key);
  // An absent key is a success holding a null pointer, which callers must test before
  // dereferencing. A key written as null gives a pointer to a JSON null instead.
  if (it == tree.end()) return static_cast<const json*>(nullptr);
  return &*it;
}

Result<std::string> ArgReader::text(std::string_view key) {
  auto v = value(key);
  if (!v) return std::move(v).take_failure();
  if (!*v) return missing(key);
  if (!(*v)->is_string()) return refuse(key, invalid_type(type_name((*v)->type()), "a string"));
  return (*v)->get<std::string>();
}

Result<std::optional<std::string>> ArgReader::optional_text(std::string_view key) {
  auto v = value(key);
  if (!v) return std::move(v).take_failure();
  if (!*v || (*v)->is_null()) return std::optional<std::string>();
  if (!(*v)->is_string()) return refuse(key, invalid_type(type_name((*v)->type()), "a string"));
  return std::optional<std::string>((*v)->get<std::string>());
}

Result<std::optional<std::uint32_t>> ArgReader::optional_channel(std::string_view key) {
  constexpr std::string_view prefix = "__CHANNEL__:";
  auto v = value(key);
  if (!v) return std::move(v).take_failure();
  if (!*v || (*v)->is_null()) return std::optional<std::uint32_t>();
  if ((*v)->is_string()) {
    const std::string& wire = (*v)->get_ref<const std::string&>();
    // Without the prefix the view is cut at the end of the text and comes out empty, which the
    // test below refuses. "__CHANNEL__:7" leaves "7".
    const std::string_view digits = std::string_view(wire).substr(wire.starts_with(prefix) ? prefix.size() : wire.size());
    std::uint32_t id = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // The whole remainder must be consumed and fit 32 bits, so "7a" and "4294967296" both fall
    // through to the refusal.
    if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size() && digits[0] != '+')
      return std::optional<std::uint32_t>(id);
  }
  return refuse(key, "expected a channel");
}

Result<std::uint32_t> ArgReader::channel(std::string_view key) {
  auto id = optional_channel(key);
  if (!id) return std::move(id).take_failure();
  if (!*id) return refuse(key, "expected a channel");
  return **id;
}

Result<std::uint32_t> ArgReader::u32(std::string_view key) {
  auto v = value(key);
  if (!v) return std::move(v).take_failure();
  if (!*v) return missing(key);
  auto n = to_integer<std::uint32_t>(**v, "u32");
  // `to_integer` returns a bare reason, so it is wrapped here, unlike the failure from `value`.
  if (!n) return refuse(key, n.error());
  return *n;
}

Result<std::int32_t> ArgReader::i32(std::string_view key) {
  auto v = value(key);
  if (!v) return std::move(v).take_failure();
  if (!*v) return missing(key);
  auto n = to_integer<std::int32_t>(**v, "i32");
  if (!n) return refuse(key, n.error());
  return *n;
}

Result<bool> ArgReader::boolean(std::string_view key) {
  auto v = value(key);
  if (!v) return std::move(v).take_failure();
  if (!*v) return missing(key);
  if (!(*v)->is_boolean()) return refuse(key, invalid_type(type_name((*v)->type()), "a boolean"));
  return (*v)->get<bool>();
}

Result<Spring> ArgReader::spring(std::string_view key) {
  auto v = value(key);
  if (!v) return std::move(v).take_failure();
  if (!*v) return missing(key);
  const json& value = **v;
  // The last branch names `Result<Spring>` explicitly so that the branches of the conditional
  // share one type.
  auto s = value.is_object()  ? spring_from_object(value)
           : value.is_array() ? spring_from_array(value)
                              : Result<Spring>(fail(invalid_type(type_name(value.type()), "struct Spring")));
  if (!s) return refuse(key, s.error());
  return *s;
}

Result<std::vector<std::uint8_t>> ArgReader::byte_array(std::string_view key) {
  if (payload_.is_bytes) {
    auto v = value(key);  // answers the bytes-payload refusal
    return std::move(v).take_failure();
  }
  // The scanner would report empty text as malformed, whereas `tree` takes it as an object without
  // keys; this test keeps the two paths in agreement.
  if (payload_.json.empty()) return missing(key);
  ByteArrayScanner scanner(key);
  json::sax_parse(payload_.json.begin(), payload_.json.end(), &scanner);
  // Checked before `found`, because a parse that stopped early may not have reached the key, and
  // "missing" would then be the wrong reason.
  if (!scanner.reason.empty()) return refuse(key, scanner.reason);
  if (!scanner.found) return missing(key);
  return std::move(scanner.bytes);
}

}  // namespace yx::platform
