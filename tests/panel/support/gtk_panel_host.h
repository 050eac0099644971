// A small real host for the panel under GTK/X11, shared by the desktop tests and the benchmark: the
// shared test application handle with the GTK main loop as its UI thread, a panel window made like
// the program's, and X-level readings of what the window manager and the server really did.
#pragma once

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#undef Status  // Xlib's macro would hide yx::Status

#include "common/panel_types.h"
#include "platform/app_handle.h"
#include "support/fake_app.h"

namespace yx::panel::host {

inline os::NativeWindow* native(GtkWindow* window) { return reinterpret_cast<os::NativeWindow*>(window); }

// Makes `app` answer like the program's host on GTK: hiding a window of `app.windows` hides it in
// GTK, and posted tasks are always queued on the default main context (never run in place), in
// posting order.
inline void host_on_gtk(test::FakeApp& app) {
  app.on_hide = [&app](std::string_view label) -> Status {
    os::NativeWindow* window = app.native_window(label);
    if (!window) return fail("window not found");
    gtk_widget_hide(GTK_WIDGET(reinterpret_cast<GtkWindow*>(window)));
    return {};
  };
  app.post = [](std::function<void()> task) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    return true;
  };
}

// The panel window as the program creates it: 377x420, undecorated, RGBA visual, above other
// windows, out of the taskbar and pager, not resizable, not focused when shown or clicked.
inline GtkWindow* make_panel_window() {
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget))) gtk_widget_set_visual(widget, rgba);
  gtk_widget_set_app_paintable(widget, TRUE);
  gtk_window_set_title(window, "panel");
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_keep_above(window, TRUE);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_skip_pager_hint(window, TRUE);
  gtk_window_set_accept_focus(window, FALSE);
  gtk_window_set_focus_on_map(window, FALSE);
  gtk_window_set_default_size(window, 377, 420);
  gtk_widget_set_size_request(widget, 377, 420);
  gtk_container_add(GTK_CONTAINER(window), gtk_entry_new());
  gtk_widget_show(gtk_bin_get_child(GTK_BIN(window)));
  return window;
}

// An ordinary decorated window for the user's "other program".
inline GtkWindow* make_other_window(int x, int y) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, "other");
  gtk_window_set_default_size(window, 400, 300);
  gtk_window_move(window, x, y);
  gtk_container_add(GTK_CONTAINER(window), gtk_entry_new());
  return window;
}

inline Display* xdisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }
inline ::Window xid_of(GtkWindow* window) { return GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(window))); }

// Runs the main loop for `ms` milliseconds.
inline void pump_for(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
}

// Runs the main loop until `done` holds or `ms` milliseconds pass; answers `done()`.
inline bool pump_until(const std::function<bool()>& done, int ms = 3000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < end) {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    XSync(xdisplay(), False);
    g_usleep(1000);
  }
  return done();
}

// The client window's rectangle as the X server reports it, in physical pixels, once the window is
// on screen (before that the window manager has yet to place it).
inline std::optional<PanelRect> server_rect(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window == nullptr) return std::nullopt;
  Display* x = xdisplay();
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x, xid_of(window), &attributes) || attributes.map_state != IsViewable) return std::nullopt;
  ::Window root = 0, child = 0;
  int gx = 0, gy = 0, left = 0, top = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(x, xid_of(window), &root, &gx, &gy, &width, &height, &border, &depth)) return std::nullopt;
  if (!XTranslateCoordinates(x, xid_of(window), root, 0, 0, &left, &top, &child)) return std::nullopt;
  return PanelRect{left, top, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

inline std::vector<unsigned long> root_property(const char* name, Atom type, ::Window window = 0) {
  Display* x = xdisplay();
  if (window == 0) window = DefaultRootWindow(x);
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 1024, False, type, &actual, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data != nullptr) XFree(data);
  return items;
}

inline ::Window active_window() {
  auto items = root_property("_NET_ACTIVE_WINDOW", XA_WINDOW);
  return items.empty() ? 0 : items[0];
}

inline bool has_state(GtkWindow* window, const char* state) {
  Atom wanted = XInternAtom(xdisplay(), state, False);
  for (unsigned long a : root_property("_NET_WM_STATE", XA_ATOM, xid_of(window)))
    if (a == wanted) return true;
  return false;
}

// Whether the window's WM_HINTS say it takes input focus.
inline bool accepts_input(GtkWindow* window) {
  XWMHints* hints = XGetWMHints(xdisplay(), xid_of(window));
  bool input = hints != nullptr && (hints->flags & InputHint) && hints->input;
  if (hints) XFree(hints);
  return input;
}

}  // namespace yx::panel::host
