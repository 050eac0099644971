// The panel on a real X server with openbox: exact placement, focus behaviour of the two modes,
// the above layer, real animated moves and the desktop queries.
#include "os/panel_desktop.h"
#include "panel/panel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/gtk_panel_host.h"  // after yx::Status: it includes Xlib and undoes its Status macro

namespace yx::panel {
namespace {

// The program's panel control, kept for the whole run: a move's thread may outlive a test.
PanelControl& control() {
  static Panel* panel = new Panel;
  return panel->control();
}

using namespace host;

class PanelDesktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  test::FakeApp app;
  GtkWindow* panel = nullptr;
  GtkWindow* other = nullptr;

  void SetUp() override {
    panel = make_panel_window();
    host_on_gtk(app);
    app.windows["panel"] = native(panel);
  }
  void TearDown() override {
    ASSERT_TRUE(control().place_stop(app));  // no move outlives its test
    pump_for(50);
    gtk_widget_destroy(GTK_WIDGET(panel));
    if (other) gtk_widget_destroy(GTK_WIDGET(other));
    pump_for(50);
  }

  void show_other_and_activate() {
    other = make_other_window(600, 400);
    gtk_widget_show_all(GTK_WIDGET(other));
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(other)); }));
    gtk_window_present_with_time(other, gdk_x11_get_server_time(gtk_widget_get_window(GTK_WIDGET(other))));
    ASSERT_TRUE(pump_until([&] { return active_window() == xid_of(other); }));
  }

  // The panel is on screen at `rect` and stays there for a moment (the window manager acts late).
  ::testing::AssertionResult lands_at(const PanelRect& rect, int ms = 3000) {
    if (pump_until([&] { return server_rect(panel) == rect; }, ms)) {
      pump_for(100);
      if (server_rect(panel) == rect) return ::testing::AssertionSuccess();
    }
    auto r = server_rect(panel);
    if (!r) return ::testing::AssertionFailure() << "no rectangle";
    return ::testing::AssertionFailure() << "at " << r->x << "," << r->y << " " << r->w << "x" << r->h;
  }

  // Clicks physical button 1 at a screen point.
  void click_at(int x, int y) {
    Display* d = xdisplay();
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
  }
};

TEST_F(PanelDesktop, LandsAtTheExactRectangleAndKeepsItAcrossHideAndShow) {
  ASSERT_TRUE(control().place(app, {123, 211, 377, 420}));
  ASSERT_TRUE(control().glance(app));
  EXPECT_TRUE(lands_at({123, 211, 377, 420}));

  // Partly below the work area (bottom 1040): openbox pulls a window back in when it maps it, and
  // the placement is applied again after the map.
  const PanelRect low{1500, 700, 377, 420};
  ASSERT_TRUE(control().place(app, low));
  EXPECT_TRUE(lands_at(low));
  ASSERT_TRUE(control().hide(app));
  ASSERT_TRUE(pump_until([&] { return !gtk_widget_get_mapped(GTK_WIDGET(panel)); }));
  ASSERT_TRUE(control().glance(app));
  pump_for(300);
  EXPECT_TRUE(lands_at(low));

  // Size follows the rectangle in both directions.
  EXPECT_TRUE(control().place(app, {200, 100, 300, 500}));
  EXPECT_TRUE(lands_at({200, 100, 300, 500}));
  EXPECT_TRUE(control().place(app, {-20, 40, 420, 380}));
  EXPECT_TRUE(lands_at({-20, 40, 420, 380}));
}

TEST_F(PanelDesktop, ShowsWithoutTakingFocusAndClaimMakesItActive) {
  show_other_and_activate();
  ASSERT_TRUE(control().place(app, {100, 100, 377, 420}));
  ASSERT_TRUE(control().glance(app));
  ASSERT_TRUE(lands_at({100, 100, 377, 420}));
  pump_for(200);
  EXPECT_EQ(active_window(), xid_of(other));
  EXPECT_FALSE(accepts_input(panel));

  click_at(200, 200);  // on the panel
  pump_for(200);
  EXPECT_EQ(active_window(), xid_of(other));

  ASSERT_TRUE(control().claim(app));
  EXPECT_TRUE(pump_until([&] { return active_window() == xid_of(panel); }));
  EXPECT_TRUE(accepts_input(panel));

  // Back to non-activating: the panel stays visible but no longer takes the focus.
  ASSERT_TRUE(control().release(app));
  pump_for(50);
  EXPECT_FALSE(accepts_input(panel));
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(panel)));
}

TEST_F(PanelDesktop, ClaimLeavesAHiddenPanelHidden) {
  ASSERT_TRUE(control().claim(app));
  pump_for(100);
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(panel)));
}

TEST_F(PanelDesktop, StaysAboveTheActiveWindow) {
  ASSERT_TRUE(control().place(app, {550, 350, 377, 420}));  // overlapping the other window
  ASSERT_TRUE(control().glance(app));
  ASSERT_TRUE(lands_at({550, 350, 377, 420}));
  show_other_and_activate();
  pump_for(200);
  EXPECT_TRUE(has_state(panel, "_NET_WM_STATE_ABOVE"));
  auto stacking = root_property("_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  auto position = [&](::Window w) { return std::find(stacking.begin(), stacking.end(), w) - stacking.begin(); };
  ASSERT_LT(position(xid_of(other)), static_cast<long>(stacking.size()));
  EXPECT_GT(position(xid_of(panel)), position(xid_of(other)));
}

TEST_F(PanelDesktop, AnimatedMovesEndWhereTheLastCommandSays) {
  const PanelRect start{100, 100, 377, 420};
  ASSERT_TRUE(control().place(app, start));
  ASSERT_TRUE(control().glance(app));
  ASSERT_TRUE(lands_at(start));

  // A full move passes through intermediate positions and ends exactly at its target.
  const PanelRect target{700, 300, 377, 420};
  ASSERT_TRUE(control().place_tween(app, target, {}, {}, false));
  bool seen_between = false;
  EXPECT_TRUE(pump_until([&] {
    auto r = server_rect(panel);
    if (r && r->x > start.x && r->x < target.x) seen_between = true;
    return r == target;
  }));
  EXPECT_TRUE(seen_between);

  // Stopped midway, it jumps to its target.
  const PanelRect back{100, 600, 377, 420};
  ASSERT_TRUE(control().place_tween(app, back, {1, 170, 60}, {1, 170, 60}, false));
  pump_for(100);
  ASSERT_TRUE(control().place_stop(app));
  EXPECT_TRUE(lands_at(back, 500));

  // A placement during a move wins, and no later frame moves the window.
  ASSERT_TRUE(control().place_tween(app, {900, 100, 377, 420}, {1, 170, 60}, {}, false));
  pump_for(100);
  const PanelRect placed{300, 300, 377, 420};
  ASSERT_TRUE(control().place(app, placed));
  ASSERT_TRUE(lands_at(placed, 500));
  pump_for(1400);
  EXPECT_EQ(server_rect(panel), placed);
}

TEST_F(PanelDesktop, WorkAreaExcludesTheBottomMargin) {
  for (auto [x, y] : {std::pair{10, 10}, std::pair{1919, 1079}, std::pair{960, 1060}}) {
    XTestFakeMotionEvent(xdisplay(), -1, x, y, CurrentTime);
    XSync(xdisplay(), False);
    auto area = os::pointer_work_area();
    ASSERT_TRUE(area) << area.error();
    EXPECT_EQ(*area, (PanelRect{0, 0, 1920, 1040}));
  }
}

TEST_F(PanelDesktop, PrimaryButtonFollowsSwappedButtons) {
  Display* d = xdisplay();
  auto press = [&](unsigned button, bool down) {
    XTestFakeButtonEvent(d, button, down, CurrentTime);
    XSync(d, False);
  };
  EXPECT_FALSE(os::primary_button_down());
  press(1, true);
  EXPECT_TRUE(os::primary_button_down());
  press(1, false);
  EXPECT_FALSE(os::primary_button_down());
  press(3, true);
  EXPECT_FALSE(os::primary_button_down());
  press(3, false);

  unsigned char original[32] = {};
  const int count = XGetPointerMapping(d, original, sizeof original);
  ASSERT_GE(count, 3);
  unsigned char swapped[32];
  std::copy(original, original + count, swapped);
  std::swap(swapped[0], swapped[2]);
  ASSERT_EQ(XSetPointerMapping(d, swapped, count), MappingSuccess);
  XSync(d, False);

  press(3, true);  // the physical right button is the primary one now
  EXPECT_TRUE(os::primary_button_down());
  press(3, false);
  EXPECT_FALSE(os::primary_button_down());
  press(1, true);  // a held physical left button is not
  EXPECT_FALSE(os::primary_button_down());
  press(1, false);

  ASSERT_EQ(XSetPointerMapping(d, original, count), MappingSuccess);
  XSync(d, False);
}

TEST_F(PanelDesktop, NotificationsFollowQuietTimeAndFullScreen) {
  auto answer = os::should_show_panel();
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_TRUE(*answer);

  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.notifications", TRUE) : nullptr;
  if (schema != nullptr) {
    GSettings* settings = g_settings_new("org.gnome.desktop.notifications");
    g_settings_set_boolean(settings, "show-banners", FALSE);
    EXPECT_FALSE(*os::should_show_panel());
    g_settings_set_boolean(settings, "show-banners", TRUE);
    EXPECT_TRUE(*os::should_show_panel());
    g_object_unref(settings);
    g_settings_schema_unref(schema);
  }

  show_other_and_activate();
  gtk_window_fullscreen(other);
  ASSERT_TRUE(pump_until([&] { return has_state(other, "_NET_WM_STATE_FULLSCREEN"); }));
  EXPECT_FALSE(*os::should_show_panel());
  gtk_window_unfullscreen(other);
  ASSERT_TRUE(pump_until([&] { return !has_state(other, "_NET_WM_STATE_FULLSCREEN"); }));
  EXPECT_TRUE(*os::should_show_panel());
}

}  // namespace
}  // namespace yx::panel
