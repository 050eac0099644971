/*
 * Joins one placement state and the system's window to launcher and control.
 */
#include "panel/panel.h"

#include "os/panel_window.h"

namespace yx::panel {

Panel::Panel()
    : launcher_(state_, os::system_panel_window()), control_(state_, os::system_panel_window(), launcher_) {}

}  // namespace yx::panel
