// The user's secrets in the system credential store (Secret Service on Linux, the Windows
// credential manager on Windows). Never a plaintext fallback: when the store cannot be used, the
// operation fails.
//
// Each call is bounded: a store that does not answer (a locked keyring waiting on an unlock prompt
// nobody answers, a daemon that hangs) makes it fail after `kCredentialTimeout` instead of
// blocking its thread, which is usually the UI thread. Calls never raise an unlock prompt: an
// entry held by a locked keyring fails as locked.
//
// Failure texts (the constants below; each back end uses these, never its own):
//   "No matching entry found in secure storage"                 no entry for (service, account)
//   "Password cannot be UTF-8 encoded"                          stored secret is not valid text
//   "Couldn't access platform secure storage: {reason}"         store unreachable, locked or not answering
//   "Platform secure storage failure: {system text}"            any other failure of the store
// Secrets are never logged and never appear in a failure text.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "common/result.h"

namespace yx::os {

inline constexpr std::chrono::milliseconds kCredentialTimeout{5000};

inline constexpr std::string_view kNoCredential = "No matching entry found in secure storage";
inline constexpr std::string_view kCredentialNotText = "Password cannot be UTF-8 encoded";
inline constexpr std::string_view kCredentialNoAccess = "Couldn't access platform secure storage: ";
inline constexpr std::string_view kCredentialStoreFailure = "Platform secure storage failure: ";

// The secret stored for (service, account), exactly as stored. Any thread.
Result<std::string> read_credential(std::string_view service, std::string_view account);

// Stores `secret` for (service, account), replacing an existing entry. The secret is written as
// given; limits on its size are the caller's. Any thread.
Status store_credential(std::string_view service, std::string_view account, std::string_view secret);

}  // namespace yx::os
