// Under a GDK scale of 2 GTK works in logical pixels; the panel's rectangles and the work area stay
// in physical pixels.
#include "os/panel_desktop.h"
#include "panel/panel.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/gtk_panel_host.h"  // after yx::Status: it includes Xlib and undoes its Status macro

namespace yx::panel {
namespace {

// The program's panel control, kept for the whole run: a move's thread may outlive a test.
PanelControl& control() {
  static Panel* panel = new Panel;
  return panel->control();
}

using namespace host;

// Set before GTK starts (the test runner's main calls no GTK).
const bool kScaleSet = setenv("GDK_SCALE", "2", 1) == 0;

TEST(PanelScale, RectanglesAreInPhysicalPixels) {
  ASSERT_TRUE(kScaleSet);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  test::FakeApp app;
  GtkWindow* panel = make_panel_window();
  host_on_gtk(app);
  app.windows["panel"] = native(panel);

  ASSERT_TRUE(control().place(app, {200, 300, 754, 840}));
  ASSERT_TRUE(control().glance(app));
  EXPECT_TRUE(pump_until([&] { return server_rect(panel) == PanelRect{200, 300, 754, 840}; }));
  EXPECT_EQ(gdk_window_get_scale_factor(gtk_widget_get_window(GTK_WIDGET(panel))), 2);

  // Odd physical values cannot be reached in logical pixels; they round down.
  ASSERT_TRUE(control().place(app, {401, 99, 600, 601}));
  EXPECT_TRUE(pump_until([&] { return server_rect(panel) == PanelRect{400, 98, 600, 600}; }));

  auto area = os::pointer_work_area();
  ASSERT_TRUE(area) << area.error();
  EXPECT_EQ(*area, (PanelRect{0, 0, 1920, 1040}));
  gtk_widget_destroy(GTK_WIDGET(panel));
}

}  // namespace
}  // namespace yx::panel
