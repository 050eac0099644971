/*
 * Turns error numbers into text and Failures; the two functions without a parameter read errno, so
 * call them before anything else can change it.
 */
#include "os/os_error.h"

#include <cerrno>
#include <cstring>

namespace yx::os {

std::string os_error_text(int code) {
  char buf[256];
  // GNU strerror_r returns a pointer that may or may not be `buf`.
  const char* msg = strerror_r(code, buf, sizeof buf);
  std::string text = msg ? msg : "";
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t' ||
                           text.back() == '\r' || text.back() == '\v' || text.back() == '\f'))
    text.pop_back();
  if (text.empty()) text = "unknown error " + std::to_string(code);
  // In the C locale, ENOENT (2) gives "No such file or directory (os error 2)".
  return text + " (os error " + std::to_string(code) + ")";
}

std::string last_os_error_text() { return os_error_text(errno); }

Failure os_failure(int code) { return fail(os_error_text(code), code); }

Failure last_os_failure() { return os_failure(errno); }

}  // namespace yx::os
