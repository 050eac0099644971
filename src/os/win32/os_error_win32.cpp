// I/O error texts on Windows: the system's FormatMessageW text of a Win32 error code.
#include <windows.h>

#include "os/os_error.h"
#include "os/win32/win_error.h"

namespace yx::os {

std::string os_error_text(int code) {
  std::string message = win32::system_message(static_cast<std::uint32_t>(code));
  if (message.empty()) message = "unknown error " + std::to_string(code);
  return message + " (os error " + std::to_string(code) + ")";
}

// On Windows the OS calls behind the seam report through the thread's last-error code, not errno.
std::string last_os_error_text() { return os_error_text(static_cast<int>(GetLastError())); }

Failure os_failure(int code) { return fail(os_error_text(code), code); }

Failure last_os_failure() { return os_failure(static_cast<int>(GetLastError())); }

}  // namespace yx::os
