// SHA-256 through Windows CNG (BCrypt).
#include <windows.h>
#include <bcrypt.h>

#include <cstdlib>

#include "os/sha256.h"

namespace yx::os {

struct Sha256::Impl {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;

  ~Impl() {
    if (hash) BCryptDestroyHash(hash);
    if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

namespace {
// Ends the process on a CNG failure, so no digest ever comes from a failed step.
void require(NTSTATUS status) {
  if (!BCRYPT_SUCCESS(status)) std::abort();
}
}  // namespace

Sha256::Sha256() : impl_(std::make_unique<Impl>()) {
  require(BCryptOpenAlgorithmProvider(&impl_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
  require(BCryptCreateHash(impl_->algorithm, &impl_->hash, nullptr, 0, nullptr, 0, 0));
}

Sha256::~Sha256() = default;

void Sha256::update(std::span<const std::byte> bytes) {
  // BCryptHashData takes at most 4 GiB - 1 at a time.
  while (!bytes.empty()) {
    // Pieces are capped at 2 GiB - 1, so 5 GiB takes three calls: two full pieces and one of 1 GiB
    // + 2 bytes.
    const ULONG chunk = bytes.size() > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<ULONG>(bytes.size());
    require(BCryptHashData(impl_->hash, reinterpret_cast<PUCHAR>(const_cast<std::byte*>(bytes.data())), chunk, 0));
    bytes = bytes.subspan(chunk);
  }
}

// The hash was created without BCRYPT_HASH_REUSABLE_FLAG, so it is spent after this: a second
// finish, or an update with data, aborts in require.
Sha256::Digest Sha256::finish() {
  Digest digest{};
  require(BCryptFinishHash(impl_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
  return digest;
}

}  // namespace yx::os
