// The credential store as Windows generic credentials (CredReadW / CredWriteW).
//
// One credential per (service, account): target name "{account}.{service}" ("openrouter.Vorlane"),
// user name the account, persistence CRED_PERSIST_ENTERPRISE (roams with the profile), and the
// secret as UTF-16LE code units without a terminating zero. The store is local and answers at
// once, so the calls need no time bound of their own. The size limit of a secret (2,560 bytes) is
// the caller's to enforce; mingw-w64's CRED_MAX_CREDENTIAL_BLOB_SIZE (512) is wrong and unused.
#include <windows.h>
#include <wincred.h>

#include <optional>

#include "os/os_error.h"
#include "os/credential_store.h"
#include "os/win32/wide.h"

namespace yx::os {
namespace {


std::wstring target_name(std::string_view service, std::string_view account) {
  return win32::widen(std::string(account) + "." + std::string(service));
}

Failure store_failure(DWORD code) {
  if (code == ERROR_NO_SUCH_LOGON_SESSION) return fail(std::string(kCredentialNoAccess) + "ERROR_NO_SUCH_LOGON_SESSION");
  return fail(std::string(kCredentialStoreFailure) + os_error_text(static_cast<int>(code)));
}

// The secret's UTF-16LE bytes as UTF-8, or nothing when they are not well-formed UTF-16 (an odd
// byte count or an unpaired surrogate).
std::optional<std::string> decode_secret(const BYTE* blob, DWORD size) {
  if (size % 2 != 0) return std::nullopt;
  std::wstring units(size / 2, L'\0');
  for (DWORD i = 0; i < size / 2; ++i) units[i] = static_cast<wchar_t>(blob[2 * i] | (blob[2 * i + 1] << 8));
  for (std::size_t i = 0; i < units.size(); ++i) {
    const wchar_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return std::nullopt;
    }
  }
  return win32::narrow(units);
}

}  // namespace

Result<std::string> read_credential(std::string_view service, std::string_view account) {
  const std::wstring target = target_name(service, account);
  PCREDENTIALW credential = nullptr;
  if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_FOUND) return fail(std::string(kNoCredential));
    return store_failure(error);
  }
  std::optional<std::string> secret = decode_secret(credential->CredentialBlob, credential->CredentialBlobSize);
  SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
  CredFree(credential);
  if (!secret) return fail(std::string(kCredentialNotText));
  return std::move(*secret);
}

Status store_credential(std::string_view service, std::string_view account, std::string_view secret) {
  std::wstring target = target_name(service, account);
  std::wstring user = win32::widen(account);
  std::wstring units = win32::widen(secret);
  std::string blob(units.size() * 2, '\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    blob[2 * i] = static_cast<char>(units[i] & 0xFF);
    blob[2 * i + 1] = static_cast<char>((units[i] >> 8) & 0xFF);
  }
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = target.data();
  credential.UserName = user.data();
  credential.Persist = CRED_PERSIST_ENTERPRISE;
  credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
  credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
  const BOOL written = CredWriteW(&credential, 0);
  const DWORD error = written ? 0 : GetLastError();
  SecureZeroMemory(blob.data(), blob.size());
  SecureZeroMemory(units.data(), units.size() * sizeof(wchar_t));
  if (!written) return store_failure(error);
  return {};
}

}  // namespace yx::os
