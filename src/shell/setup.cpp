#include "shell/setup.h"

#include <cstdio>
#include <memory>

#include "shell/restore_window.h"

namespace yx::shell {

using platform::Application;

void show_main_window(Application& app) {
  if (!app.has_window("main")) return;
  (void)app.show_window("main");
  (void)app.unminimize_window("main");
  (void)app.focus_window("main");
}

void on_tray_menu_event(Application& app, const std::string& id) {
  if (id == "open") {
    show_main_window(app);
  } else if (id == "quit") {
    app.exit(0);
  }
}

void on_tray_icon_event(Application& app, const platform::TrayEvent& event) {
  if (event.kind == platform::TrayEvent::Kind::Click && event.button == platform::MouseButton::Left &&
      event.state == platform::ButtonState::Released)
    show_main_window(app);
}

void on_main_close_requested(Application& app, platform::WindowEvent& event, bool tray_shown) {
  if (!tray_shown) app.exit(0);
  event.prevent_close();
  (void)app.hide_window("main");
}

void on_second_instance(Application& app, std::vector<std::string>, std::string) { show_main_window(app); }

Status setup_shell(Application& app) {
  platform::TrayIcon tray;
  tray.menu = {{"open", "Open", true}, {"quit", "Quit", true}};
  tray.menu_on_left_click = false;
  tray.icon_rgba = app.context().window_icon_rgba;
  tray.on_menu = [&app](const std::string& id) { on_tray_menu_event(app, id); };
  tray.on_icon = [&app](const platform::TrayEvent& e) { on_tray_icon_event(app, e); };
  // Set on the UI thread only, by the tray and read by the close handler.
  auto tray_shown = std::make_shared<bool>(false);
  tray.on_host_changed = [tray_shown](bool shown) {
    if (*tray_shown == shown) return;
    *tray_shown = shown;
    // Nothing on screen says whether a close will quit or hide, so the terminal does, once per change.
    std::fputs(shown ? "tray: a tray host shows the icon; closing the main window hides it\n"
                     : "tray: no tray host shows the icon; closing the main window quits\n",
               stderr);
  };
  if (auto status = app.add_tray(std::move(tray)); !status) return status;

  if (app.has_window("main")) {
    app.on_window_event("main", [&app, tray_shown](platform::WindowEvent& event) {
      if (event.kind == platform::WindowEventKind::CloseRequested) on_main_close_requested(app, event, *tray_shown);
    });
  }
  // Placed where it was left while the page's web process starts; shown once the page commits.
  restore_window_geometry(app);
  return {};
}

}  // namespace yx::shell
