// The argument readers: kinds, ranges, refusal texts.
#include "platform/args.h"

#include <gtest/gtest.h>

#include <string>

namespace yx::platform {
namespace {

Payload json_payload(std::string text) {
  Payload p;
  p.json = std::move(text);
  return p;
}

// The command name is fixed to `cmd`, so tests that build their reader with another name spell out
// the full text themselves.
std::string refusal(const std::string& key, const std::string& reason) {
  return "invalid args `" + key + "` for command `cmd`: " + reason;
}

// Gives a printable text for success too, so a wrongly accepted value shows up as a mismatch
// instead of error() being called on a result that has none.
template <class T>
std::string error_of(const Result<T>& r) {
  return r ? std::string("<no error>") : r.error();
}

// One JSON literal read as both kinds. A number counts only when its ok flag is true, and a reason
// only when it is false; the unused one is 0 or "".
struct IntCase {
  const char* json;  // the value of "n"
  bool u32_ok;
  std::uint32_t u32;
  bool i32_ok;
  std::int32_t i32;
  const char* u32_reason;  // when refused
  const char* i32_reason;
};

TEST(ArgReader, IntegerKindsAcceptExactlyTheirRange) {
  // The limits come in pairs: 4294967295 is the largest u32 and 4294967296 the first refused.
  // 18446744073709551616 is 2^64, one more than 64 bits hold, and is reported as floating point
  // rather than out of range. The spelling decides the kind, so 10.0 and 1e3 are refused although
  // their values are whole.
  const IntCase cases[] = {
      {"0", true, 0, true, 0, "", ""},
      {"-0", true, 0, true, 0, "", ""},
      {"-1", false, 0, true, -1, "invalid value: integer out of range, expected u32", ""},
      {"4294967295", true, 4294967295u, false, 0, "", "invalid value: integer out of range, expected i32"},
      {"4294967296", false, 0, false, 0, "invalid value: integer out of range, expected u32",
       "invalid value: integer out of range, expected i32"},
      {"2147483647", true, 2147483647u, true, 2147483647, "", ""},
      {"2147483648", true, 2147483648u, false, 0, "", "invalid value: integer out of range, expected i32"},
      {"-2147483648", false, 0, true, INT32_MIN, "invalid value: integer out of range, expected u32", ""},
      {"-2147483649", false, 0, false, 0, "invalid value: integer out of range, expected u32",
       "invalid value: integer out of range, expected i32"},
      {"18446744073709551616", false, 0, false, 0, "invalid type: floating point, expected u32",
       "invalid type: floating point, expected i32"},
      {"10.5", false, 0, false, 0, "invalid type: floating point, expected u32",
       "invalid type: floating point, expected i32"},
      {"10.0", false, 0, false, 0, "invalid type: floating point, expected u32",
       "invalid type: floating point, expected i32"},
      {"1e3", false, 0, false, 0, "invalid type: floating point, expected u32",
       "invalid type: floating point, expected i32"},
      {"\"7\"", false, 0, false, 0, "invalid type: string, expected u32", "invalid type: string, expected i32"},
      {"null", false, 0, false, 0, "invalid type: null, expected u32", "invalid type: null, expected i32"},
      {"true", false, 0, false, 0, "invalid type: boolean, expected u32", "invalid type: boolean, expected i32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Payload p = json_payload(std::string("{\"n\":") + c.json + "}");
    ArgReader args("cmd", p);
    auto u = args.u32("n");
    auto i = args.i32("n");
    // These stop the test before the lines below could dereference a refused result or ask an
    // accepted one for its error.
    ASSERT_EQ(u.ok(), c.u32_ok) << error_of(u);
    ASSERT_EQ(i.ok(), c.i32_ok) << error_of(i);
    if (c.u32_ok) EXPECT_EQ(*u, c.u32);
    else EXPECT_EQ(u.error(), refusal("n", c.u32_reason));
    if (c.i32_ok) EXPECT_EQ(*i, c.i32);
    else EXPECT_EQ(i.error(), refusal("n", c.i32_reason));
  }
}

TEST(ArgReader, ReasonsNeverCarryTheValue) {
  // Each value is of the wrong kind for the reader used on it below, so every call is refused and
  // has a text to search. The number has a fraction because a whole 12345 would be accepted as
  // u32.
  Payload p = json_payload(R"({"n":12345.678,"s":"sk-secret-value","b":"sk-secret-value"})");
  ArgReader args("cmd", p);
  EXPECT_EQ(args.u32("n").error().find("12345"), std::string::npos);
  EXPECT_EQ(args.u32("s").error().find("sk-secret"), std::string::npos);
  EXPECT_EQ(args.boolean("b").error().find("sk-secret"), std::string::npos);
  EXPECT_EQ(args.spring("s").error().find("sk-secret"), std::string::npos);
}

TEST(ArgReader, MissingKeyAndBytesPayloadUseTheFixedReasons) {
  Payload empty = json_payload("{}");
  // A real command name is used because a missing key's text carries it twice, once in the prefix
  // and once in the reason.
  ArgReader args("backup_database", empty);
  EXPECT_EQ(args.u32("targetVersion").error(),
            "invalid args `targetVersion` for command `backup_database`: command backup_database missing "
            "required key targetVersion");
  EXPECT_EQ(args.byte_array("bytes").error(),
            "invalid args `bytes` for command `backup_database`: command backup_database missing required key bytes");

  Payload bytes;
  // A raw bytes payload has no keys to look up, so even optional_text refuses it instead of
  // answering nullopt, and byte_array does not take the raw bytes as its value.
  bytes.is_bytes = true;
  bytes.bytes = {1, 2, 3};
  ArgReader raw("set_api_key", bytes);
  const std::string reason =
      "command set_api_key expected a value for key key but the IPC call used a bytes payload";
  EXPECT_EQ(raw.text("key").error(), "invalid args `key` for command `set_api_key`: " + reason);
  EXPECT_EQ(raw.optional_text("key").error(), "invalid args `key` for command `set_api_key`: " + reason);
  EXPECT_EQ(raw.byte_array("key").error(), "invalid args `key` for command `set_api_key`: " + reason);
}

TEST(ArgReader, TextKinds) {
  Payload p = json_payload(R"({"s":"  blanks kept  ","u":"é✓😀","nul":null,"num":5})");
  ArgReader args("cmd", p);
  EXPECT_EQ(*args.text("s"), "  blanks kept  ");
  EXPECT_EQ(*args.text("u"), "é✓😀");
  EXPECT_EQ(args.text("nul").error(), refusal("nul", "invalid type: null, expected a string"));
  EXPECT_EQ(args.text("absent").error(), refusal("absent", "command cmd missing required key absent"));

  // Two layers are checked here: the result says whether the argument was acceptable, the optional
  // inside whether it was given. Null and an absent key both give nullopt, while a number is still
  // refused.
  EXPECT_EQ(*args.optional_text("s"), std::optional<std::string>("  blanks kept  "));
  EXPECT_EQ(*args.optional_text("nul"), std::nullopt);
  EXPECT_EQ(*args.optional_text("absent"), std::nullopt);
  EXPECT_EQ(args.optional_text("num").error(), refusal("num", "invalid type: integer, expected a string"));
  // An empty string is a given value and must not be folded into nullopt.
  Payload empty_string = json_payload(R"({"p":""})");
  ArgReader e("cmd", empty_string);
  EXPECT_EQ(*e.optional_text("p"), std::optional<std::string>(""));
}

TEST(ArgReader, Boolean) {
  // There is no conversion from numbers: 1 is refused, not read as true.
  Payload p = json_payload(R"({"t":true,"f":false,"one":1})");
  ArgReader args("cmd", p);
  EXPECT_TRUE(*args.boolean("t"));
  EXPECT_FALSE(*args.boolean("f"));
  EXPECT_EQ(args.boolean("one").error(), refusal("one", "invalid type: integer, expected a boolean"));
}

TEST(ArgReader, ChannelsInTheirWireForm) {
  // After the exact, case-sensitive prefix, the rest must be decimal digits alone that fit a u32.
  // So 4294967295 passes and 4294967296 does not, and a sign, a blank, a trailing letter or no
  // digits at all are refused.
  struct Case {
    const char* json;  // the value of "c"
    std::optional<std::uint32_t> id;  // nullopt: refused
  } cases[] = {
      {R"("__CHANNEL__:7")", 7},
      {R"("__CHANNEL__:4294967295")", 4294967295u},
      {R"("__CHANNEL__:4294967296")", std::nullopt},
      {R"("__CHANNEL__:")", std::nullopt},
      {R"("__CHANNEL__:+7")", std::nullopt},
      {R"("__CHANNEL__:7x")", std::nullopt},
      {R"("__CHANNEL__: 7")", std::nullopt},
      {R"("7")", std::nullopt},
      {R"("__channel__:7")", std::nullopt},
      {"7", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Payload p = json_payload(std::string(R"({"c":)") + c.json + "}");
    ArgReader args("cmd", p);
    auto read = args.channel("c");
    auto optional = args.optional_channel("c");
    if (c.id) {
      EXPECT_EQ(*read, *c.id);
      // Compares two optionals, so this also proves that the inner one holds a value.
      EXPECT_EQ(*optional, c.id);
    } else {
      EXPECT_EQ(error_of(read), refusal("c", "expected a channel"));
      EXPECT_EQ(error_of(optional), refusal("c", "expected a channel"));
    }
  }
  Payload p = json_payload(R"({"nul":null})");
  ArgReader args("cmd", p);
  EXPECT_EQ(*args.optional_channel("nul"), std::nullopt);
  EXPECT_EQ(*args.optional_channel("absent"), std::nullopt);
  // Unlike the other required readers, a missing channel gets the same reason as a malformed one,
  // not the missing-key text.
  EXPECT_EQ(error_of(args.channel("absent")), refusal("absent", "expected a channel"));
}

TEST(ArgReader, SpringFromObjectOrArray) {
  // The two forms treat extras differently: the unknown field "clamp" in the object is ignored,
  // while a fourth array element is an error.
  Payload p = json_payload(R"({
    "obj": {"mass": 0.7, "tension": 340, "friction": 30, "clamp": true},
    "arr": [0.7, 340, 30],
    "short": [0.7, 340],
    "long": [0.7, 340, 30, 1],
    "long_bad": [0.7, "x", 30, 1],
    "no_friction": {"mass": 1, "tension": 2},
    "no_mass": {"tension": 2},
    "bad_field": {"mass": "heavy", "tension": 2, "friction": 3},
    "null": null,
    "number": 3
  })");
  ArgReader args("panel_place_tween", p);
  // Compared as a whole with ==, so 0.7 read from the text must match the literal here. The
  // integers 340 and 30 are accepted as f64.
  const Spring expected{0.7, 340, 30};
  EXPECT_EQ(*args.spring("obj"), expected);
  EXPECT_EQ(*args.spring("arr"), expected);

  auto reason = [](const char* key, const char* r) {
    return std::string("invalid args `") + key + "` for command `panel_place_tween`: " + r;
  };
  EXPECT_EQ(args.spring("short").error(), reason("short", "invalid length 2, expected struct Spring with 3 elements"));
  EXPECT_EQ(args.spring("long").error(), reason("long", "invalid length 4, expected fewer elements in array"));
  // Elements are read in order, so the string in second place is reported before the surplus
  // fourth element is noticed.
  EXPECT_EQ(args.spring("long_bad").error(), reason("long_bad", "invalid type: string, expected f64"));
  EXPECT_EQ(args.spring("no_friction").error(), reason("no_friction", "missing field `friction`"));
  // This object lacks both mass and friction; mass is the one reported.
  EXPECT_EQ(args.spring("no_mass").error(), reason("no_mass", "missing field `mass`"));
  EXPECT_EQ(args.spring("bad_field").error(), reason("bad_field", "invalid type: string, expected f64"));
  EXPECT_EQ(args.spring("null").error(), reason("null", "invalid type: null, expected struct Spring"));
  EXPECT_EQ(args.spring("number").error(), reason("number", "invalid type: integer, expected struct Spring"));
  EXPECT_EQ(args.spring("absent").error(),
            reason("absent", "command panel_place_tween missing required key absent"));
}

TEST(ArgReader, ByteArrayCases) {
  struct Case {
    const char* payload;
    const char* reason;  // nullptr: accepted
    std::vector<std::uint8_t> bytes;
  };
  // Only a top-level key counts: a nested "bytes" is passed over, and alone it leaves the key
  // missing. With a repeated key the last array replaces the first, so [1] then [2,3] gives {2,3}
  // and not {1,2,3}. One bad element refuses the whole array.
  const Case cases[] = {
      {R"({"bytes":[0,1,255]})", nullptr, {0, 1, 255}},
      {R"({"bytes":[]})", nullptr, {}},
      {R"({"other":{"bytes":[9]},"bytes":[7],"x":[1,2,[3]]})", nullptr, {7}},
      {R"({"bytes":[1],"bytes":[2,3]})", nullptr, {2, 3}},
      {R"({"bytes":[1,256]})", "invalid value: integer out of range, expected u8", {}},
      {R"({"bytes":[1,-1]})", "invalid value: integer out of range, expected u8", {}},
      {R"({"bytes":[1,2.5]})", "invalid type: floating point, expected u8", {}},
      {R"({"bytes":[1,"2"]})", "invalid type: string, expected u8", {}},
      {R"({"bytes":[1,[2]]})", "invalid type: sequence, expected u8", {}},
      {R"({"bytes":"AAEC"})", "invalid type: string, expected a sequence", {}},
      {R"({"bytes":{"0":1}})", "invalid type: map, expected a sequence", {}},
      {R"({"nested":{"bytes":[1]}})", "command save_wallpaper_png missing required key bytes", {}},
      {R"([1,2])", "invalid type: sequence, expected a map", {}},
      {R"({"bytes":[1,2)", "the arguments are not valid JSON", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    Payload p = json_payload(c.payload);
    ArgReader args("save_wallpaper_png", p);
    auto r = args.byte_array("bytes");
    // The null reason marks acceptance, since an empty byte list is also the right answer for [].
    if (c.reason) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), std::string("invalid args `bytes` for command `save_wallpaper_png`: ") + c.reason);
    } else {
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(*r, c.bytes);
    }
  }
}

TEST(ArgReader, LargestWallpaperArrayStreams) {
  // 25 MiB of pixels, as the wallpaper page sends them.
  constexpr std::size_t n = 26'214'400;
  std::string text = "{\"bytes\":[";
  // An element takes at most three digits and a comma, so n * 4 covers them, and 16 covers the 12
  // characters around them. The text then never has to grow while it is built.
  text.reserve(n * 4 + 16);
  for (std::size_t i = 0; i < n; ++i) {
    if (i) text += ',';
    text += std::to_string(i % 256);
  }
  text += "]}";
  Payload p = json_payload(std::move(text));
  ArgReader args("save_wallpaper_png", p);
  auto r = args.byte_array("bytes");
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->size(), n);
  EXPECT_EQ((*r)[0], 0);
  // Index 257 lies just past the first wrap, 257 % 256 = 1. As n is a multiple of 256, the last
  // element is 255, so a lost or shifted element would show.
  EXPECT_EQ((*r)[257], 1);
  EXPECT_EQ((*r)[n - 1], (n - 1) % 256);
}

TEST(ArgReader, PayloadThatIsNotAnObject) {
  Payload bad = json_payload("{not json");
  ArgReader a("cmd", bad);
  EXPECT_EQ(a.text("k").error(), refusal("k", "the arguments are not valid JSON"));
  Payload arr = json_payload("[1]");
  ArgReader b("cmd", arr);
  EXPECT_EQ(b.text("k").error(), refusal("k", "invalid type: sequence, expected a map"));
  // An empty text counts as a call without arguments, not as broken JSON, so an optional argument
  // is simply absent.
  Payload empty = json_payload("");
  ArgReader c("cmd", empty);
  EXPECT_EQ(*c.optional_text("k"), std::nullopt);
}

}  // namespace
}  // namespace yx::platform
