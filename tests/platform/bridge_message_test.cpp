// The bridge's reading of a script message and the platform services' argument readers: what a
// page (or a frame inside it) can post, and what each reader makes of it.
#include "platform/bridge_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/service_args.h"

namespace yx::platform {
namespace {

// Feeds hand-built messages to read_bridge_message and hand-written JSON to the argument readers,
// and compares each refusal with its exact text. A message has to carry the bridge's key, a name
// and a readable body before it becomes a request, and JSON is measured for nesting but not
// otherwise validated at that stage. Malformed or mistyped arguments therefore come to light
// later, when a reader asks an ArgReader for a value. Most tests are tables whose rows differ in
// one input, so a failing row points at one rule.
constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";

// The key defaults to the right one, so tests about names and bodies get past the key check.
// Passing std::nullopt leaves the message without a key, which is a different case from an empty
// key.
BridgeMessage json_message(std::string name, std::string json, std::optional<std::string> key = std::string(kKey)) {
  BridgeMessage m;
  m.key = std::move(key);
  m.name = std::move(name);
  m.body = BridgeMessage::Body::json;
  m.json = std::move(json);
  return m;
}

// Writes all the openers and then all the closers, so nested(3) is "[[[]]]". With an opener such
// as {"a": the innermost object has no value and the text is not valid JSON, which is enough for a
// check that only counts brackets.
std::string nested(std::size_t depth, const char* open = "[", const char* close = "]") {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(BridgeMessage, OnlyMessagesWithTheInvokeKeyBecomeRequests) {
  struct Case {
    const char* what;
    std::optional<std::string> key;
  };
  // kKey has 32 characters. Dropping the first and appending "0" keeps that length but shifts the
  // content, while the last two rows are one character short and one too long, so a comparison of
  // just the common prefix would let them in.
  const Case refused[] = {
      {"no key (another frame, or a script posting to the handler itself)", std::nullopt},
      {"an empty key", std::string()},
      {"a wrong key of the same length", std::string(kKey.substr(1)) + "0"},
      {"a prefix of the key", std::string(kKey.substr(0, 31))},
      {"the key and more", std::string(kKey) + "0"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    // The name and body are the same as in the accepted request further down apart from the JSON's
    // content, so the key alone can cause the refusal.
    auto request = read_bridge_message(json_message("get_api_key", "{}", c.key), kKey);
    ASSERT_FALSE(request.ok());
    EXPECT_EQ(request.error(), kForeignCaller);
  }
  // Without a key of its own (no randomness at start-up) the bridge takes nothing.
  EXPECT_FALSE(read_bridge_message(json_message("get_api_key", "{}", std::string()), "").ok());

  auto request = read_bridge_message(json_message("get_api_key", R"({"a":1})"), kKey);
  // The streamed text is evaluated only when the assertion fails, so error() is not called on a
  // good result.
  ASSERT_TRUE(request.ok()) << request.error();
  EXPECT_EQ(request->name, "get_api_key");
  EXPECT_FALSE(request->payload.is_bytes);
  EXPECT_EQ(request->payload.json, R"({"a":1})");
}

TEST(BridgeMessage, TheNameIsKeptWholeWithItsNul) {
  // The explicit length of 20 counts 15 characters of name, the NUL and 4 more. Without it the
  // string would end at the NUL and equal a real command name, which is the mix-up this test rules
  // out.
  const std::string name("backup_database\0junk", 20);
  auto request = read_bridge_message(json_message(name, R"({"targetVersion":3})"), kKey);
  ASSERT_TRUE(request.ok());
  EXPECT_EQ(request->name, name);

  // json_message always sets a name, so it has to be reset: an empty name and an absent one are
  // different states of the field.
  BridgeMessage unnamed = json_message("", "{}");
  unnamed.name.reset();
  EXPECT_EQ(read_bridge_message(unnamed, kKey).error(), kInvalidMessage);
}

TEST(BridgeMessage, BodiesAreJsonTextOrBase64BytesAndNothingElse) {
  const std::string refusal = "invalid args for command `x`: expected a JSON object of arguments or a byte body";
  struct Case {
    const char* what;
    BridgeMessage::Body body;
    const char* bytes_base64;
    std::optional<std::vector<std::uint8_t>> bytes;  // none: refused
  };
  // "AQID" holds the sextets 0, 16, 8 and 3, which make the bytes 1, 2, 3. "/w==" holds 63 and 48,
  // whose first eight bits are all ones, giving 255. The refused rows break one rule each: length,
  // place of the padding, or alphabet.
  const Case cases[] = {
      {"three bytes", BridgeMessage::Body::bytes, "AQID", std::vector<std::uint8_t>{1, 2, 3}},
      {"one byte, padded", BridgeMessage::Body::bytes, "/w==", std::vector<std::uint8_t>{255}},
      {"two bytes, padded", BridgeMessage::Body::bytes, "AAE=", std::vector<std::uint8_t>{0, 1}},
      {"no bytes", BridgeMessage::Body::bytes, "", std::vector<std::uint8_t>{}},
      {"unpadded", BridgeMessage::Body::bytes, "AQI", std::nullopt},
      {"padding inside", BridgeMessage::Body::bytes, "AQ==AQID", std::nullopt},
      {"padding only", BridgeMessage::Body::bytes, "====", std::nullopt},
      {"white space", BridgeMessage::Body::bytes, "AQID\n", std::nullopt},
      {"another alphabet", BridgeMessage::Body::bytes, "AQ-_", std::nullopt},
      {"a payload that is not text", BridgeMessage::Body::other, "", std::nullopt},
      {"no payload at all", BridgeMessage::Body::missing, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BridgeMessage m;
    m.key = std::string(kKey);
    m.name = "x";
    m.body = c.body;
    m.bytes_base64 = c.bytes_base64;
    auto request = read_bridge_message(m, kKey);
    // An empty vector still counts as a value, so the "no bytes" row goes on to the success
    // checks; only rows with std::nullopt expect a refusal.
    if (!c.bytes) {
      ASSERT_FALSE(request.ok());
      EXPECT_EQ(request.error(), refusal);
      continue;
    }
    ASSERT_TRUE(request.ok()) << request.error();
    EXPECT_TRUE(request->payload.is_bytes);
    EXPECT_EQ(request->payload.bytes, *c.bytes);
  }
}

TEST(BridgeMessage, ArgumentsNestedDeeperThanTheLimitAreRefusedBeforeAnyParse) {
  const std::string refusal = "invalid args for command `plugin:event|emit`: the arguments are nested deeper than 512 levels";
  struct Case {
    const char* what;
    std::string json;
    bool accepted;
  };
  // The outer object is level one, so nested(511) inside it reaches exactly 512 and nested(512)
  // reaches 513. The unclosed row has 600 openers and must fail for its depth, not for being
  // malformed. In the last row the string ends after the escaped backslash, and the stray brackets
  // behind the object are still accepted because only depth is judged here.
  const Case cases[] = {
      {"512 levels", R"({"event":"e","payload":)" + nested(511) + "}", true},
      {"513 levels", R"({"event":"e","payload":)" + nested(512) + "}", false},
      {"objects count too", R"({"payload":)" + nested(512, R"({"a":)", "}") + "}", false},
      {"a million levels", nested(1'000'000), false},
      {"unclosed", std::string(600, '['), false},
      {"brackets in strings do not count", R"({"payload":")" + std::string(5000, '[') + R"("})", true},
      {"nor after an escaped quote", R"({"payload":"\"[[[[[[\\"})" + nested(3), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto request = read_bridge_message(json_message("plugin:event|emit", c.json), kKey);
    ASSERT_EQ(request.ok(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(request.error(), refusal);
    }
  }
  // The levels are the outer object, the array of "a", the object in it and the array of "b",
  // which makes 4. The brackets in the string of "c" neither open nor close anything.
  EXPECT_EQ(json_depth(R"({"a":[1,{"b":[]}],"c":"]]]"})"), 4u);
  EXPECT_EQ(json_depth(nested(10'000), 20), 21u);  // stops counting past the limit
}

// Each reader of the platform's own commands refuses what a page may send in place of its
// argument (the type exceptions such values raised used to end the process).
TEST(ServiceArgs, EveryReaderRefusesWrongTypesWithItsText) {
  struct Case {
    const char* json;
    std::function<Status(ArgReader&)> read;
    const char* refusal;  // nullptr: accepted
  };
  // The readers return different result types. Dropping the value and keeping the failure gives
  // them all one signature, so they fit in one table.
  auto status = [](auto result) -> Status { return result ? Status() : Status(result.failure()); };
  auto target = [&](ArgReader& a) { return status(emit_target(a)); };
  auto label = [&](ArgReader& a) { return status(optional_label(a)); };
  auto at = [&](ArgReader& a) { return status(point(a)); };
  auto size = [&](ArgReader& a) { return status(pixel_pair(a, "width", "height", "expected a size")); };
  auto handler = [&](ArgReader& a) { return status(callback_id(a)); };
  auto event = [&](ArgReader& a) { return status(event_name(a)); };
  auto db = [&](ArgReader& a) { return status(sql_text(a, "execute", "db")); };
  // Callback ids end at 4294967295, the largest 32-bit unsigned value, and one more is refused. A
  // missing "y" is accepted where a null one is not. For `db`, a wrong type is reported under the
  // command name given to sql_text, while a body that is no object or no JSON is reported under
  // the ArgReader's own name, "x".
  const Case cases[] = {
      {R"({})", target, "invalid args `target`: expected a window label"},
      {R"({"target":null})", target, "invalid args `target`: expected a window label"},
      {R"({"target":7})", target, "invalid args `target`: expected a window label"},
      {R"({"target":{"kind":"WebviewWindow","label":7}})", target, "invalid args `target`: expected a window label"},
      {R"({"target":{"kind":"Any"}})", target, nullptr},
      {R"({"target":"panel"})", target, nullptr},
      {R"({"label":["main"]})", label, "invalid args `label`: expected a string"},
      {R"({"label":"main"})", label, nullptr},
      {R"({"x":"10","y":0})", at, "invalid args `x`: expected a number"},
      {R"({"x":10,"y":null})", at, "invalid args `y`: expected a number"},
      {R"({"x":10.5})", at, nullptr},
      {R"({"value":"big"})", size, "invalid args `value`: expected a size"},
      {R"({"value":{"type":1,"width":1}})", size, "invalid args `value`: expected a size"},
      {R"({"value":{"width":"1"}})", size, "invalid args `value`: expected a size"},
      {R"({"value":{"width":1e300,"height":1}})", size, "invalid args `value`: expected a size"},
      {R"({"value":{"type":"Physical","width":800,"height":600}})", size, nullptr},
      {R"({"event":"e","handler":-1})", handler, "invalid args `handler`: expected a callback id"},
      {R"({"event":"e","handler":4294967296})", handler, "invalid args `handler`: expected a callback id"},
      {R"({"event":"e","handler":4294967295})", handler, nullptr},
      {R"({"event":""})", event, "invalid args `event`: the event name is empty"},
      {R"({"event":{}})", event, "invalid args `event`: expected a string"},
      {R"({"db":1})", db, "invalid args `db` for command `execute`: expected a string"},
      {R"([1,2])", db, "invalid args `db` for command `x`: invalid type: sequence, expected a map"},
      {R"({"db":)", db, "invalid args `db` for command `x`: the arguments are not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Payload payload;
    payload.json = c.json;
    // Building the reader on broken JSON reports nothing by itself; the failure comes out of the
    // read that follows.
    ArgReader args("x", payload);
    Status read = c.read(args);
    if (!c.refusal) {
      EXPECT_TRUE(read.ok()) << read.error();
    } else {
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.error(), c.refusal);
    }
  }
}

}  // namespace
}  // namespace yx::platform
