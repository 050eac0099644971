#include <cstddef>
#include <string>

#include "os/credential_store.h"
#include "shell/shell_commands.h"

namespace yx::shell {

namespace {

constexpr const char* kService = "Vorlane";
constexpr const char* kAccount = "openrouter";
// The Windows credential store's limit on a secret, which the key keeps on every system so that a
// key accepted here is accepted everywhere.
constexpr std::size_t kMaxSecretBytesUtf16 = 2560;

// Bytes of the text in UTF-16: two per code point, four for those beyond the basic plane (the ones
// written with four UTF-8 bytes).
std::size_t utf16_bytes(const std::string& utf8) {
  std::size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += c >= 0xF0 ? 2 : 1;
  }
  return units * 2;
}

}  // namespace

Result<std::string> get_api_key() { return os::read_credential(kService, kAccount); }

Status set_api_key(const std::string& key) {
  if (utf16_bytes(key) > kMaxSecretBytesUtf16)
    return fail("Attribute 'password' is longer than platform limit of " + std::to_string(kMaxSecretBytesUtf16) +
                " chars");
  return os::store_credential(kService, kAccount, key);
}

}  // namespace yx::shell
