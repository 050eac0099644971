// Launch at login as the per-user Run value, with the approval value that Task Manager's and the
// Settings app's "startup apps" switch writes under Explorer\StartupApproved\Run.
#include <windows.h>

#include <array>
#include <vector>

#include "os/os_error.h"
#include "os/autostart.h"
#include "os/win32/wide.h"

namespace yx::os {
namespace {

constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kApprovalKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
// Switched on: 0x02 then zeros. The switch writes 0x03 and the time it was turned off.
constexpr std::array<BYTE, 12> kApprovedOn = {0x02};

Failure code_failure(LSTATUS code) { return os_failure(static_cast<int>(code)); }

class RegKey {
 public:
  RegKey() = default;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  ~RegKey() { if (key_) RegCloseKey(key_); }
  // Opens an existing key of HKEY_CURRENT_USER; answers ERROR_SUCCESS or the error.
  LSTATUS open(const wchar_t* path, REGSAM access) { return RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, access, &key_); }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The running program's full path, quoted so that a path with blanks stays one argument.
Result<std::wstring> own_command_line() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return code_failure(static_cast<LSTATUS>(GetLastError()));
    if (n < buffer.size()) return L"\"" + std::wstring(buffer.data(), n) + L"\"";
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

Status autostart_enable(const AutostartEntry& entry) {
  const std::wstring name = win32::widen(entry.product_name);
  auto command = own_command_line();
  if (!command) return std::move(command).take_failure();

  RegKey run;
  if (LSTATUS rc = run.open(kRunKey, KEY_SET_VALUE); rc != ERROR_SUCCESS) return code_failure(rc);
  const DWORD bytes = static_cast<DWORD>((command->size() + 1) * sizeof(wchar_t));
  if (LSTATUS rc = RegSetValueExW(run.get(), name.c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(command->c_str()), bytes);
      rc != ERROR_SUCCESS)
    return code_failure(rc);

  // The approval key exists once the user has seen the startup-apps list; without it the Run value
  // alone counts as on.
  RegKey approval;
  if (approval.open(kApprovalKey, KEY_SET_VALUE) != ERROR_SUCCESS) return {};
  if (LSTATUS rc = RegSetValueExW(approval.get(), name.c_str(), 0, REG_BINARY, kApprovedOn.data(),
                                  static_cast<DWORD>(kApprovedOn.size()));
      rc != ERROR_SUCCESS)
    return code_failure(rc);
  return {};
}

Status autostart_disable(const AutostartEntry& entry) {
  const std::wstring name = win32::widen(entry.product_name);
  RegKey run;
  if (LSTATUS rc = run.open(kRunKey, KEY_SET_VALUE); rc != ERROR_SUCCESS) return code_failure(rc);
  if (LSTATUS rc = RegDeleteValueW(run.get(), name.c_str()); rc != ERROR_SUCCESS) return code_failure(rc);
  return {};
}

Result<bool> autostart_is_enabled(const AutostartEntry& entry) {
  const std::wstring name = win32::widen(entry.product_name);
  RegKey run;
  if (LSTATUS rc = run.open(kRunKey, KEY_QUERY_VALUE); rc != ERROR_SUCCESS) return code_failure(rc);
  if (RegQueryValueExW(run.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return false;

  RegKey approval;
  if (approval.open(kApprovalKey, KEY_QUERY_VALUE) != ERROR_SUCCESS) return true;
  DWORD size = 0;
  if (RegQueryValueExW(approval.get(), name.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return true;
  std::vector<BYTE> data(size);
  if (RegQueryValueExW(approval.get(), name.c_str(), nullptr, nullptr, data.data(), &size) != ERROR_SUCCESS) return true;
  if (size < 8) return true;
  // Switched off in the startup-apps list: the last 8 bytes hold the time it was turned off.
  for (DWORD i = size - 8; i < size; ++i)
    if (data[i] != 0) return false;
  return true;
}

}  // namespace yx::os
