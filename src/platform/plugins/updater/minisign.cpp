/*
 * Parses minisign public keys and signature files and verifies a package against them with
 * libsodium. The package is fed to a SignatureCheck piece by piece through update, and finish then
 * gives the verdict: key id first, package signature next, trusted comment last.
 * read_trusted_comment only splits text; what proves the comment is verify_trusted_comment, not
 * the parse.
 */
#include "platform/plugins/updater/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace yx::platform::updater {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

void init_sodium() {
  static std::once_flag once;
  // Fails only without a source of randomness, which verifying does not use.
  std::call_once(once, [] {
    if (sodium_init() < 0) return;
  });
}

// The lines of a small text file, without their line ends (LF, or CR LF).
std::vector<std::string_view> lines_of(std::string_view text) {
  // A final line end adds no empty line: "a\r\nb\n" gives "a" and "b".
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The bytes of a base64 line that must decode to exactly N bytes.
template <std::size_t N>
bool decode_exactly(std::string_view line, unsigned char (&out)[N]) {
  auto bytes = decode_base64(line);
  if (!bytes || bytes->size() != N) return false;
  std::memcpy(out, bytes->data(), N);
  return true;
}

template <std::size_t N>
void copy_to(std::array<unsigned char, N>& to, const unsigned char* from) {
  std::copy(from, from + N, to.begin());
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  init_sodium();
  // Four characters carry three bytes, and the extra 3 covers a last incomplete group: 4
  // characters get a 6-byte buffer, cut to the decoded length below.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium can stop at a foreign character and still report success, so
  // the end must be compared with that of the text. No characters are ignored either: a trailing
  // newline makes the text fail.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return fail("the text is not base64");
  out.resize(length);
  return out;
}

Result<PublicKey> read_public_key(std::string_view base64_of_file) {
  auto file = decode_base64(base64_of_file);
  if (!file) return fail(std::string(kBadPublicKey));
  const auto lines = lines_of(*file);
  // Base64 is undone twice: once for the whole file, once for its second line. Those 42 bytes are
  // a 2-byte algorithm tag, the key id from offset 2 and the key from offset 10.
  unsigned char raw[2 + 8 + 32];
  if (lines.size() < 2 || !lines[0].starts_with(kUntrusted) || !decode_exactly(lines[1], raw) ||
      std::memcmp(raw, "Ed", 2) != 0)
    return fail(std::string(kBadPublicKey));
  PublicKey key;
  copy_to(key.key_id, raw + 2);
  copy_to(key.key, raw + 10);
  return key;
}

Result<Signature> read_signature(std::string_view file_text) {
  const auto lines = lines_of(file_text);
  unsigned char raw[2 + 8 + 64];
  unsigned char global[64];
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !decode_exactly(lines[1], raw) ||
      !lines[2].starts_with(kTrusted) || !decode_exactly(lines[3], global))
    return fail(std::string(kBadSignature));
  Signature signature;
  // The tags differ only in case: with "ED" the signature covers a hash of the package, with "Ed"
  // the package itself. Other tags are refused.
  if (std::memcmp(raw, "ED", 2) == 0)
    signature.prehashed = true;
  else if (std::memcmp(raw, "Ed", 2) != 0)
    return fail(std::string(kBadSignature));
  copy_to(signature.key_id, raw + 2);
  copy_to(signature.signature, raw + 10);
  signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  copy_to(signature.global_signature, global);
  return signature;
}

struct SignatureCheck::Digest {
  crypto_generichash_state state;
};

SignatureCheck::SignatureCheck(const PublicKey& key, const Signature& signature) : key_(key), signature_(signature) {
  init_sodium();
  if (signature_.prehashed) {
    digest_ = std::make_unique<Digest>();
    crypto_generichash_init(&digest_->state, nullptr, 0, crypto_generichash_BYTES_MAX);
  }
}

SignatureCheck::~SignatureCheck() = default;

// Pieces must arrive in package order. With a digest they are hashed and not kept; without one the
// whole package gathers in memory, since the signature covers its raw bytes.
void SignatureCheck::update(std::span<const std::byte> piece) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  if (digest_)
    crypto_generichash_update(&digest_->state, bytes, piece.size());
  else
    whole_.insert(whole_.end(), bytes, bytes + piece.size());
}

// Fields are split at spaces or tabs and may come in either order: "file:a.zip version:0.8.1"
// gives "a.zip" and "0.8.1". The last of a repeated field wins, and if either ends up empty the
// answer is nullopt.
std::optional<SignedRelease> read_trusted_comment(std::string_view comment) {
  SignedRelease release;
  while (!comment.empty()) {
    const auto end = comment.find_first_of(" \t");
    const std::string_view field = comment.substr(0, end);
    if (field.starts_with("version:")) release.version = field.substr(8);
    if (field.starts_with("file:")) release.file = field.substr(5);
    if (end == std::string_view::npos) break;
    comment.remove_prefix(end + 1);
  }
  if (release.version.empty() || release.file.empty()) return std::nullopt;
  return release;
}

Status verify_trusted_comment(const PublicKey& key, const Signature& signature) {
  init_sodium();
  if (signature.key_id != key.key_id) return fail(std::string(kForeignKey));
  // The signed message is the 64 signature bytes followed by the comment without its "trusted
  // comment: " prefix, which ties the comment to this one package signature.
  std::vector<unsigned char> global_message(signature.signature.begin(), signature.signature.end());
  global_message.insert(global_message.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global_message.data(), global_message.size(),
                                  key.key.data()) != 0)
    return fail(std::string(kTrustedCommentMismatch));
  return {};
}

// Call once, after the last piece: finalising ends the hash state.
Status SignatureCheck::finish() {
  if (signature_.key_id != key_.key_id) return fail(std::string(kForeignKey));
  std::vector<unsigned char> digest;
  const std::vector<unsigned char>* message = &whole_;
  if (digest_) {
    digest.resize(crypto_generichash_BYTES_MAX);
    crypto_generichash_final(&digest_->state, digest.data(), digest.size());
    message = &digest;
  }
  if (crypto_sign_verify_detached(signature_.signature.data(), message->data(), message->size(), key_.key.data()) != 0)
    return fail(std::string(kPackageMismatch));
  return verify_trusted_comment(key_, signature_);
}

}  // namespace yx::platform::updater
