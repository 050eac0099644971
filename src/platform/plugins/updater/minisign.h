// Minisign signatures of update packages, checked with libsodium (Ed25519, BLAKE2b-512).
//
// A public-key file is two lines: "untrusted comment: ..." and the base64 of "Ed", the key id (8
// bytes) and the Ed25519 public key (32). The program keeps the base64 of that whole file text.
//
// A signature file is four lines:
//   untrusted comment: ...
//   base64 of the algorithm (2 bytes), the key id (8) and the signature (64)
//   trusted comment: {text}
//   base64 of the global signature (64) over the signature's 64 bytes followed by {text}
// The algorithm "Ed" signs the file itself, "ED" signs its BLAKE2b-512 digest (minisign's default
// since 0.11). A file verifies only when the key ids match, the signature verifies over the file
// and the global signature verifies over signature and trusted comment: the trusted comment cannot
// be changed without the secret key, so what it states about the release can be relied on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace yx::platform::updater {

inline constexpr std::string_view kBadPublicKey = "the update public key is not a minisign public key";
inline constexpr std::string_view kBadSignature = "the update signature is not a minisign signature";
inline constexpr std::string_view kForeignKey = "the update was signed with another key";
inline constexpr std::string_view kPackageMismatch = "the update package does not match its signature";
inline constexpr std::string_view kTrustedCommentMismatch = "the update signature's trusted comment does not verify";
inline constexpr std::string_view kNoSignedRelease =
    "the update signature's trusted comment names no version and file (sign with -t \"version:X.Y.Z file:NAME\")";

// The largest file checked against a legacy ("Ed") signature, which holds the whole file in memory.
inline constexpr std::uint64_t kMaxLegacySignedBytes = std::uint64_t{1} << 20;

struct PublicKey {
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 32> key{};
};

struct Signature {
  bool prehashed = false;  // "ED": the signature is over the file's BLAKE2b-512 digest
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 64> signature{};
  std::string trusted_comment;
  std::array<unsigned char, 64> global_signature{};
};

// Standard base64 (with padding) to bytes. Errors: "the text is not base64".
Result<std::string> decode_base64(std::string_view text);

// The key from the base64 of a public-key file's text. Errors: kBadPublicKey.
Result<PublicKey> read_public_key(std::string_view base64_of_file);

// A signature file's text. Errors: kBadSignature (also for an algorithm other than "Ed" and "ED").
Result<Signature> read_signature(std::string_view file_text);

// The release a trusted comment states, from its fields "version:{X.Y.Z}" and "file:{name}" (the
// package's file name), separated by tabs or spaces among any others (minisign's own comment is
// "timestamp:{t}\tfile:{name}\thashed"); nothing when either is missing. Only meaningful once the
// comment verified (verify_trusted_comment).
struct SignedRelease {
  std::string version;
  std::string file;
};
std::optional<SignedRelease> read_trusted_comment(std::string_view comment);

// Checks that `signature` was made with `key` and that its trusted comment is the one signed with
// it, before any of the file is at hand. Errors: kForeignKey, kTrustedCommentMismatch.
Status verify_trusted_comment(const PublicKey& key, const Signature& signature);

// Checks one file against its signature: its bytes are handed over in order as they arrive, then
// `finish` answers the verdict. "ED" keeps only the running digest; "Ed" keeps the whole file,
// which Ed25519 needs in one piece, so the caller bounds its size (kMaxLegacySignedBytes).
class SignatureCheck {
 public:
  SignatureCheck(const PublicKey& key, const Signature& signature);
  ~SignatureCheck();
  SignatureCheck(const SignatureCheck&) = delete;
  SignatureCheck& operator=(const SignatureCheck&) = delete;

  void update(std::span<const std::byte> piece);

  // Errors: kForeignKey, kPackageMismatch, kTrustedCommentMismatch, in that order of checking.
  Status finish();

 private:
  struct Digest;
  PublicKey key_;
  Signature signature_;
  std::unique_ptr<Digest> digest_;    // "ED"
  std::vector<unsigned char> whole_;  // "Ed"
};

}  // namespace yx::platform::updater
