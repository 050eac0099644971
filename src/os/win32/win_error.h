// Texts of failed Windows calls in the two forms the program reports them.
//
// I/O error text (os_error_text in os/os_error.h): "{system message} (os error {code})", used
// for file operations, with the Win32 error code in decimal.
//
// Windows error text (here): "{system message} (0x{HRESULT})", used for window, desktop and
// COM calls. A Win32 error code becomes an HRESULT through HRESULT_FROM_WIN32 (0 stays 0); the
// HRESULT is written as 0x and eight upper-case hex digits. When the system has no message for it,
// the text is the bare "0x{HRESULT}". A failed call whose last-error code is 0 still fails, and its
// text ends in "(0x00000000)" or is "0x00000000".
#pragma once

#include <cstdint>
#include <string>

namespace yx::win32 {

// The system's message for `code` (a Win32 error code or an HRESULT), trailing blanks, tabs, line
// breaks, vertical tabs and form feeds removed, in UTF-8; empty when the system has none.
std::string system_message(std::uint32_t code);

// HRESULT_FROM_WIN32: 0 stays 0, a value that already is an HRESULT (negative) is kept, any other
// code becomes 0x8007xxxx.
std::int32_t hresult_from_win32(std::uint32_t code);

// "{message} (0x{HRESULT})", or "0x{HRESULT}" when the system has no message.
std::string hresult_text(std::int32_t hr);

// "{message} (0x{HRESULT})", or "HRESULT (0x{HRESULT})" when the system has no message: the form
// of the title-bar colour failures.
std::string hresult_text_labelled(std::int32_t hr);

// hresult_text of the calling thread's last-error code. Call it right after the failed call, before
// any other Windows call on the same thread.
std::string last_error_hresult_text();

}  // namespace yx::win32
