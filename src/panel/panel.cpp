#include "panel/panel.h"

#include "os/panel_desktop.h"
#include "os/panel_window.h"
#include "panel/panel_control.h"

namespace yx::panel {
namespace {

// The bodies share the process-wide placement state with the threads of their moves.
PanelControl& control() {
  static ThreadMoveLauncher* launcher = new ThreadMoveLauncher(placement_state(), os::system_panel_window());
  static PanelControl* instance = new PanelControl(placement_state(), os::system_panel_window(), *launcher);
  return *instance;
}

}  // namespace

Status hide_panel(platform::AppHandle& app) { return control().hide(app); }
Status set_panel_rect(platform::AppHandle& app, PanelRect rect) { return control().place(app, rect); }
Status glance_panel(platform::AppHandle& app) { return control().glance(app); }
Status release_panel(platform::AppHandle& app) { return control().release(app); }
Status claim_panel(platform::AppHandle& app) { return control().claim(app); }

Status start_panel_tween(platform::AppHandle& app, PanelRect target, Spring sx, Spring sy, bool immediate) {
  return control().start_tween(app, target, sx, sy, immediate);
}

Status stop_panel_tween(platform::AppHandle& app) { return control().stop_tween(app); }

Result<PanelRect> cursor_work_area() { return os::pointer_monitor_work_area(); }
Result<bool> user_accepts_notifications() { return os::desktop_accepts_notifications(); }
bool primary_button_down() { return os::primary_button_held(); }

}  // namespace yx::panel
