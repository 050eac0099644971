// The shell's start-up step and its window, tray and second-launch handlers.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"
#include "platform/application.h"

namespace yx::shell {

// The setup step: the tray icon with "Open" and "Quit", the main window's close request turned into
// hiding it while a tray host shows the icon (see on_main_close_requested), and the main window
// placed where it was left and shown at its page's first commit (restore_window.h). A failure to
// build the tray fails start-up with that text.
Status setup_shell(platform::Application& app);

// Shows the main window, restores it from the taskbar and gives it the focus; each step is tried
// whatever the one before did, and failures are ignored. Nothing happens without a main window.
void show_main_window(platform::Application& app);

void on_tray_menu_event(platform::Application& app, const std::string& id);
void on_tray_icon_event(platform::Application& app, const platform::TrayEvent& event);

// Closing the main window hides it (the page keeps running, the tray's "Open" brings it back) while
// a tray host shows the icon. Without one, the tray's "Quit" cannot be reached, so closing quits.
void on_main_close_requested(platform::Application& app, platform::WindowEvent& event, bool tray_shown);

// A second launch: its arguments and working folder are ignored; the main window comes forward.
void on_second_instance(platform::Application& app, std::vector<std::string> args, std::string cwd);

}  // namespace yx::shell
