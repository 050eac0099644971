// Texts of operating-system failures, in the form every subsystem answers them. Each OS back end
// (os/linux, os/win32) implements these with the system's own messages.
#pragma once

#include <string>

#include "common/result.h"

namespace yx::os {

// "{system message} (os error {code})": the text of a failed file or system call that carries an
// error number. The message is the system's own, trailing white space removed.
std::string os_error_text(int code);

// The same for the calling thread's last failure (errno on Linux, GetLastError on Windows). Read it
// before any other call can change it.
std::string last_os_error_text();

// A failure with os_error_text(code) as its text and the error number as its code.
Failure os_failure(int code);

// The same for the calling thread's last failure. Read it before any other call can change it.
Failure last_os_failure();

}  // namespace yx::os
