// The main window placed where it was left before it is first shown, and shown as soon as its page
// has committed: the window is on the screen while the page still opens the database and draws.
#pragma once

#include "platform/application.h"

namespace yx::shell {

// Reads the placement rows through the SQL service (on its thread, before the page's first
// statement), then on the UI thread maximizes the window, or places it at the stored rectangle
// fitted onto today's monitors (window_geometry.h), and shows it at its page's first commit. A read
// that fails is written to the standard error stream; the window is then shown where it was
// created. Nothing happens without a main window.
void restore_window_geometry(platform::Application& app);

}  // namespace yx::shell
