// Minisign keys and signatures made by the tests with libsodium, in the files' own text forms.
#pragma once

#include <sodium.h>

#include <array>
#include <stdexcept>
#include <string>

namespace yx::test {

inline std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

struct SigningKey {
  std::string key_id;  // 8 bytes
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};

  static SigningKey generate() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    SigningKey key;
    key.key_id.resize(8);
    randombytes_buf(key.key_id.data(), key.key_id.size());
    crypto_sign_keypair(key.public_key.data(), key.secret_key.data());
    return key;
  }

  // The base64 of the public-key file's text, as the program keeps it.
  std::string public_key_setting() const {
    const std::string raw = "Ed" + key_id + std::string(public_key.begin(), public_key.end());
    return base64("untrusted comment: minisign public key of a test\n" + base64(raw) + "\n");
  }

  std::string sign_bytes(const std::string& message) const {
    std::string sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(), secret_key.data());
    return sig;
  }

  // A signature file's text for `file`: "ED" over its BLAKE2b-512 digest, or "Ed" over the file.
  std::string signature_file(const std::string& file, bool prehashed, const std::string& trusted_comment) const {
    std::string signed_part = file;
    if (prehashed) {
      signed_part.assign(crypto_generichash_BYTES_MAX, '\0');
      crypto_generichash(reinterpret_cast<unsigned char*>(signed_part.data()), signed_part.size(),
                         reinterpret_cast<const unsigned char*>(file.data()), file.size(), nullptr, 0);
    }
    const std::string sig = sign_bytes(signed_part);
    const std::string global = sign_bytes(sig + trusted_comment);
    return "untrusted comment: signature from a test key\n" + base64((prehashed ? "ED" : "Ed") + key_id + sig) +
           "\ntrusted comment: " + trusted_comment + "\n" + base64(global) + "\n";
  }
};

}  // namespace yx::test
