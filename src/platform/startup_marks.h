// The moments a launch passes (libraries loaded, web context ready, web process up, first scheme
// request, first window shown), on the wall clock, so that a measurement can line them up with its
// own clock and with the pages' performance timelines.
//
// Recording a mark costs one clock read; only the first time of each mark is kept. The marks are
// written to the standard error stream ("yx-startup-mark <name> <microseconds since the epoch>")
// only once `print_startup_marks` was called: the platform calls it when WebKit automation is on
// (the end-to-end and benchmark runs), so the shipped program's launches print nothing.
#pragma once

namespace yx::platform {

enum class StartupMark {
  libraries_loaded,      // main() entered: the dynamic loader has mapped every library
  web_context_ready,     // the web context exists, the scheme is registered
  web_process_up,        // a web view's first load started: its web process runs and navigates
  first_scheme_request,  // the first request a page made of the program's scheme
  window_shown,          // the first window reached the screen (mapped)
};

// Records `mark` now unless it was recorded before. Any thread.
void mark_startup(StartupMark mark);

// Writes the marks recorded so far, and from now on every new one as it is recorded.
void print_startup_marks();

}  // namespace yx::platform
