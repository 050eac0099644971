// Tells the pages when the screens change: a monitor added, removed or resized (RandR), or the
// work area changed (a panel of the desktop appeared or moved, or the window manager recomputed it
// after a resize). GDK reports the first itself; the work area is the root window's _NET_WORKAREA,
// which the window manager sets some time after the screen changed, so both are watched. Bursts of
// changes reach the pages as one "yx://monitors-changed" once the loop is idle, and only when the
// monitors or work areas differ from the last ones told: openbox rewrites the same work area
// whenever a window is mapped.
// Our headers first: Xlib's macros (Status, Bool) would otherwise rename what they declare.
#include "platform/application_impl.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <string>

namespace yx::platform {

namespace {

constexpr const char* kMonitorsChanged = "yx://monitors-changed";

struct MonitorWatch {
  Application::Impl* impl;
  Atom workarea;
  bool pending = false;
  std::string last;  // the screens as last told (see screens_now)
};

// Every monitor's geometry, work area and scale, as one comparable text.
std::string screens_now() {
  std::string all;
  GdkDisplay* display = gdk_display_get_default();
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    GdkRectangle g, w;
    gdk_monitor_get_geometry(m, &g);
    gdk_monitor_get_workarea(m, &w);
    for (int v : {g.x, g.y, g.width, g.height, w.x, w.y, w.width, w.height, gdk_monitor_get_scale_factor(m)})
      all += std::to_string(v) + ",";
    all += ";";
  }
  return all;
}

void announce_soon(MonitorWatch* watch) {
  if (watch->pending) return;
  watch->pending = true;
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* w = static_cast<MonitorWatch*>(data);
        w->pending = false;
        std::string now = screens_now();
        if (now == w->last) return G_SOURCE_REMOVE;
        w->last = std::move(now);
        w->impl->emit_everywhere(kMonitorsChanged, "null");
        return G_SOURCE_REMOVE;
      },
      watch);
}

void on_monitors_changed(GdkScreen*, gpointer data) { announce_soon(static_cast<MonitorWatch*>(data)); }

GdkFilterReturn on_root_event(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* watch = static_cast<MonitorWatch*>(data);
  auto* e = static_cast<XEvent*>(xevent);
  if (e->type == PropertyNotify && e->xproperty.atom == watch->workarea) announce_soon(watch);
  return GDK_FILTER_CONTINUE;
}

}  // namespace

void Application::Impl::watch_monitors() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return;
  auto* watch = new MonitorWatch{this, gdk_x11_get_xatom_by_name_for_display(display, "_NET_WORKAREA"), false,
                                 screens_now()};  // lives until exit
  GdkScreen* screen = gdk_display_get_default_screen(display);
  g_signal_connect(screen, "monitors-changed", G_CALLBACK(on_monitors_changed), watch);
  g_signal_connect(screen, "size-changed", G_CALLBACK(on_monitors_changed), watch);
  GdkWindow* root = gdk_screen_get_root_window(screen);
  gdk_window_set_events(root, static_cast<GdkEventMask>(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
  gdk_window_add_filter(root, on_root_event, watch);
}

}  // namespace yx::platform
