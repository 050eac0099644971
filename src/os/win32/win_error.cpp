// Windows error texts from FormatMessageW.
#include "os/win32/win_error.h"

#include <windows.h>

#include <cstdio>

#include "os/win32/wide.h"

namespace yx::win32 {

std::string system_message(std::uint32_t code) {
  wchar_t* buffer = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call allocates the text itself and stores its address
  // through the cast pointer. Inserts such as %1 stay as they are, because no arguments are passed
  // for them.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return {};
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L' ' || text.back() == L'\t' || text.back() == L'\r' ||
                           text.back() == L'\n' || text.back() == L'\v' || text.back() == L'\f'))
    text.remove_suffix(1);
  // The view points into the system's buffer, so the text has to be copied out before LocalFree
  // releases it.
  std::string message = narrow(text);
  LocalFree(buffer);
  return message;
}

std::int32_t hresult_from_win32(std::uint32_t code) {
  return static_cast<std::int32_t>(HRESULT_FROM_WIN32(code));
}

namespace {

std::string hex_code(std::int32_t hr) {
  char hex[16];
  // The cast to unsigned prints the raw bits: -2147024891, made from Win32 code 5, gives
  // 0x80070005. That is ten characters and a NUL, which fit in the array.
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(hr));
  return hex;
}

}  // namespace

std::string hresult_text(std::int32_t hr) {
  std::string message = system_message(static_cast<std::uint32_t>(hr));
  if (message.empty()) return hex_code(hr);
  return message + " (" + hex_code(hr) + ")";
}

std::string hresult_text_labelled(std::int32_t hr) {
  std::string message = system_message(static_cast<std::uint32_t>(hr));
  return (message.empty() ? std::string("HRESULT") : message) + " (" + hex_code(hr) + ")";
}

std::string last_error_hresult_text() { return hresult_text(hresult_from_win32(GetLastError())); }

}  // namespace yx::win32
