/*
 * Turns one posted message into a command request, or into the text that refuses it.
 * read_bridge_message takes the message through its gates in order: the key by same_key, then the
 * presence of a name, then the body. A JSON body is only measured by json_depth and moves on
 * unparsed, so malformed JSON is not noticed here, while a byte body is decoded in full by
 * decode_base64. No state is kept between calls.
 */
#include "platform/bridge_message.h"

namespace yx::platform {

namespace {

constexpr std::string_view kNotArguments = "expected a JSON object of arguments or a byte body";

std::string refusal(const std::string& name, std::string_view reason) {
  return "invalid args for command `" + name + "`: " + std::string(reason);
}

}  // namespace

// Packs the 6-bit values of four characters into 24 bits and takes up to three bytes from the top.
// "TWE=" gives 19, 22, 4 and a zero for the padding, so group is 0x4D6100 and the bytes are 0x4D
// 0x61. Empty text gives an empty vector, not a refusal.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  auto value_of = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    // Padding only at the very end: "xx==" or "xxx=".
    const std::size_t padding = last ? (text[at + 3] == '=') + (text[at + 2] == '=' && text[at + 3] == '=') : 0;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      // An '=' outside the counted padding reaches value_of and is refused: in "x===" padding is
      // 2, so the second character fails.
      const int v = i >= 4 - padding ? 0 : value_of(text[at + i]);
      if (v < 0) return std::nullopt;
      group = group << 6 | static_cast<std::uint32_t>(v);
    }
    bytes.push_back(static_cast<std::uint8_t>(group >> 16));
    if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8 & 0xFF));
    if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(group & 0xFF));
  }
  return bytes;
}

bool same_key(std::string_view given, std::string_view secret) {
  unsigned char difference = given.size() == secret.size() ? 0 : 1;
  // The loop runs over the whole secret instead of stopping at a mismatch, and |= never clears a
  // bit once set.
  for (std::size_t i = 0; i < secret.size(); ++i) {
    const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    difference |= g ^ static_cast<unsigned char>(secret[i]);
  }
  return difference == 0;
}

std::size_t json_depth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > limit) return deepest;
        }
        break;
      case ']':
      case '}':
        // A stray closer at depth 0 is ignored, as the unsigned count would otherwise wrap to a
        // huge value.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

Result<CommandRequest> read_bridge_message(BridgeMessage message, std::string_view invoke_key) {
  // Two empty strings are equal to same_key, so without the first test an empty invoke key would
  // admit a message whose key is empty.
  if (invoke_key.empty() || !message.key || !same_key(*message.key, invoke_key)) return fail(std::string(kForeignCaller));
  if (!message.name) return fail(std::string(kInvalidMessage));

  CommandRequest request;
  request.name = std::move(*message.name);
  switch (message.body) {
    case BridgeMessage::Body::json:
      if (json_depth(message.json) > kMaxArgumentDepth) {
        return fail(refusal(request.name, "the arguments are nested deeper than " + std::to_string(kMaxArgumentDepth) +
                                              " levels"));
      }
      request.payload.json = std::move(message.json);
      break;
    case BridgeMessage::Body::bytes: {
      auto bytes = decode_base64(message.bytes_base64);
      if (!bytes) return fail(refusal(request.name, kNotArguments));
      request.payload.is_bytes = true;
      request.payload.bytes = std::move(*bytes);
      break;
    }
    case BridgeMessage::Body::missing:
    case BridgeMessage::Body::other:
      return fail(refusal(request.name, kNotArguments));
  }
  return request;
}

}  // namespace yx::platform
