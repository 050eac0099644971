// The platform's window commands ("plugin:window|show", ...): monitors and the pointer, and the
// operations and questions of one window, by the "label" argument or else the calling window. All
// run on the UI thread. Positions and sizes are answered in physical pixels.
#include <gtk/gtk.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core_commands.h"

namespace yx::platform {

namespace {

using nlohmann::json;
using Impl = Application::Impl;

// GDK gives the work area in logical pixels, so it is multiplied by the monitor's scale here,
// while monitor_rect's values go out as they come: at scale 2 a work area 1920 wide is answered as
// 3840.
json monitor_json(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  const ScreenRect geo = monitor_rect(monitor);
  GdkRectangle work;
  gdk_monitor_get_workarea(monitor, &work);
  int s = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  // GDK may know no model name; a null char pointer must not reach json's string conversion.
  return {{"name", model ? json(model) : json(nullptr)},
          {"size", {{"width", geo.width}, {"height", geo.height}}},
          {"position", {{"x", geo.x}, {"y", geo.y}}},
          {"scaleFactor", s},
          {"workArea",
           {{"position", {{"x", work.x * s}, {"y", work.y * s}}},
            {"size", {{"width", work.width * s}, {"height", work.height * s}}}}}};
}

// A size or position argument (service_args.h) in logical pixels, rounded half away from zero.
Result<std::pair<int, int>> logical_pair(CommandCall& call, const char* a, const char* b, int scale,
                                         std::string_view expected) {
  YX_ARG(pair, pixel_pair(call.args, a, b, expected));
  // A logical value is only rounded, so it is divided by 1. At scale 2 a physical 301 becomes
  // 150.5 and then 151, while a logical 300.4 becomes 300.
  const int divisor = pair->physical ? scale : 1;
  return std::pair<int, int>(to_logical(pair->first, divisor), to_logical(pair->second, divisor));
}

// ---- Commands without a window.

Result<json> all_windows(Impl& impl, CommandCall&) {
  json labels = json::array();
  for (auto& w : impl.windows)
    if (w->window) labels.push_back(w->config.label);
  return labels;
}

Result<json> cursor_position(Impl&, CommandCall&) {
  // Each step needs the one before it, so a missing display, seat or pointer ends in the same
  // failure below.
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return fail("no pointer device");
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // GDK's coordinates are logical, so the scale must be that of the monitor at the pointer: 500,
  // 300 on a scale-2 monitor is answered as 1000, 600.
  GdkMonitor* m = gdk_display_get_monitor_at_point(display, x, y);
  int s = m ? gdk_monitor_get_scale_factor(m) : 1;
  return json{{"x", x * s}, {"y", y * s}};
}

Result<json> primary_monitor(Impl&, CommandCall&) {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* m = gdk_display_get_primary_monitor(display);
  // A desktop may name no primary monitor; the first one then stands in. With no monitor at all, m
  // stays null and so does the answer.
  if (!m && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
  return monitor_json(m);
}

Result<json> available_monitors(Impl&, CommandCall&) {
  GdkDisplay* display = gdk_display_get_default();
  json all = json::array();
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
    all.push_back(monitor_json(gdk_display_get_monitor(display, i)));
  return all;
}

// Physical pixels in; the monitor whose physical area holds the point, or null.
Result<json> monitor_from_point(Impl&, CommandCall& call) {
  YX_ARG(at, point(call.args));
  const double xy[2] = {at->first, at->second};
  GdkDisplay* display = gdk_display_get_default();
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    GdkRectangle g;
    gdk_monitor_get_geometry(m, &g);
    int s = gdk_monitor_get_scale_factor(m);
    // The right and bottom edges are exclusive, so a monitor at x 0, 1920 wide at scale 2, holds 0
    // up to but not including 3840. The first match in GDK's order wins.
    if (xy[0] >= g.x * s && xy[0] < (g.x + g.width) * s && xy[1] >= g.y * s && xy[1] < (g.y + g.height) * s)
      return monitor_json(m);
  }
  return json(nullptr);
}

// ---- Commands of one window.

// The window a command acts on, with what most commands read of it.
struct Window {
  // with_window fills this struct by position, so the order of the fields must match its
  // initializer. It is a local there and must not be kept after the command returns.
  WindowHost& host;
  CommandCall& call;
  GtkWindow* gtk;
  GtkWidget* widget;
  GdkWindow* gdk;  // nullptr before the window is realised
  int scale;
  // Read before the command runs and not refreshed after it; no bits are set when gdk is null.
  GdkWindowState state;
};

using WindowFn = Result<json> (*)(Window& w);

Result<json> current_monitor(Window& w) {
  if (!w.gdk) return json(nullptr);
  return monitor_json(gdk_display_get_monitor_at_window(gdk_display_get_default(), w.gdk));
}

// The comma operator makes the GTK call, which returns nothing, then yields JSON null as the
// reply.
Result<json> show(Window& w) { return gtk_widget_show(w.widget), json(nullptr); }
Result<json> hide(Window& w) { return gtk_widget_hide(w.widget), json(nullptr); }
// Also shows the window if it is hidden. GDK_CURRENT_TIME is passed because the command brings no
// input event's timestamp.
Result<json> set_focus(Window& w) { return gtk_window_present_with_time(w.gtk, GDK_CURRENT_TIME), json(nullptr); }
Result<json> maximize(Window& w) { return gtk_window_maximize(w.gtk), json(nullptr); }
Result<json> unmaximize(Window& w) { return gtk_window_unmaximize(w.gtk), json(nullptr); }
Result<json> unminimize(Window& w) { return gtk_window_deiconify(w.gtk), json(nullptr); }

Result<json> toggle_maximize(Window& w) {
  // Restoring is allowed whatever the config says; only maximizing needs both flags. When they
  // forbid it the command changes nothing and still succeeds.
  if (w.state & GDK_WINDOW_STATE_MAXIMIZED)
    gtk_window_unmaximize(w.gtk);
  else if (w.host.config.resizable && w.host.config.maximizable)
    gtk_window_maximize(w.gtk);
  return json(nullptr);
}

Result<json> set_size(Window& w) {
  auto size = logical_pair(w.call, "width", "height", w.scale, "expected a size");
  if (!size) return std::move(size).take_failure();
  // GTK refuses sizes below 1, so each side is raised to that. A physical {width: 800} at scale 2
  // gives 400 by 1, since the absent height reads as 0.
  gtk_window_resize(w.gtk, std::max(1, size->first), std::max(1, size->second));
  return json(nullptr);
}

Result<json> set_position(Window& w) {
  auto position = logical_pair(w.call, "x", "y", w.scale, "expected a position");
  if (!position) return std::move(position).take_failure();
  gtk_window_move(w.gtk, position->first, position->second);
  return json(nullptr);
}

// The window manager carries out the move until the button is released. A press that was already
// released (a quick click) starts none: the window manager would otherwise move the window with
// the pointer until the next click, and swallow that click.
Result<json> start_dragging(Window& w) {
  GdkDisplay* display = gdk_display_get_default();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  GdkModifierType mask = static_cast<GdkModifierType>(0);
  int x = 0, y = 0;
  // Asking the root window yields both the button mask and the root coordinates that
  // gtk_window_begin_move_drag expects, in logical pixels and therefore unscaled.
  gdk_window_get_device_position(gdk_screen_get_root_window(gdk_display_get_default_screen(display)), pointer, &x,
                                 &y, &mask);
  if ((mask & GDK_BUTTON1_MASK) == 0) return json(nullptr);
  gtk_window_begin_move_drag(w.gtk, 1, x, y, GDK_CURRENT_TIME);
  return json(nullptr);
}

Result<json> inner_size(Window& w) {
  int width = 0, height = 0;
  gtk_window_get_size(w.gtk, &width, &height);
  return json{{"width", width * w.scale}, {"height", height * w.scale}};
}

Result<json> outer_size(Window& w) {
  // Frame extents need a realised GdkWindow. Before that there is no frame to measure, so the
  // inner size stands in.
  if (!w.gdk) return inner_size(w);
  GdkRectangle r;
  gdk_window_get_frame_extents(w.gdk, &r);
  return json{{"width", r.width * w.scale}, {"height", r.height * w.scale}};
}

Result<json> inner_position(Window& w) {
  int x = 0, y = 0;
  // The origin is relative to the root window. Without a GdkWindow x and y keep their 0, so the
  // answer is 0, 0.
  if (w.gdk) gdk_window_get_origin(w.gdk, &x, &y);
  return json{{"x", x * w.scale}, {"y", y * w.scale}};
}

// The position that set_position (gtk_window_move) takes back, so that reading and setting pair
// exactly: with the program's own title bar, GTK leaves the window's invisible resize border out of
// both; with a window manager's frame, both name the frame's corner.
Result<json> outer_position(Window& w) {
  int x = 0, y = 0;
  gtk_window_get_position(w.gtk, &x, &y);
  return json{{"x", x * w.scale}, {"y", y * w.scale}};
}

Result<json> scale_factor(Window& w) { return json(w.scale); }
Result<json> title(Window& w) {
  const char* text = gtk_window_get_title(w.gtk);
  return json(text ? text : "");
}
// The window is not used: the dark preference is read from the default GtkSettings, which belongs
// to no single window.
Result<json> theme(Window&) {
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  return json(dark ? "dark" : "light");
}
// This is the widget's own show flag, so a minimized window still counts as visible.
Result<json> is_visible(Window& w) { return json(static_cast<bool>(gtk_widget_get_visible(w.widget))); }
Result<json> is_focused(Window& w) { return json(static_cast<bool>(gtk_window_is_active(w.gtk))); }
// This and the next two test the state read in with_window; an unrealised window has no bits set
// and answers false.
Result<json> is_maximized(Window& w) { return json((w.state & GDK_WINDOW_STATE_MAXIMIZED) != 0); }
Result<json> is_minimized(Window& w) { return json((w.state & GDK_WINDOW_STATE_ICONIFIED) != 0); }
Result<json> is_fullscreen(Window& w) { return json((w.state & GDK_WINDOW_STATE_FULLSCREEN) != 0); }
// Read from the host's config, not from the live GTK window, as are is_maximizable and
// is_minimizable below.
Result<json> is_always_on_top(Window& w) { return json(w.host.config.always_on_top); }
Result<json> is_decorated(Window& w) { return json(static_cast<bool>(gtk_window_get_decorated(w.gtk))); }
Result<json> is_resizable(Window& w) { return json(static_cast<bool>(gtk_window_get_resizable(w.gtk))); }
Result<json> is_closable(Window& w) { return json(static_cast<bool>(gtk_window_get_deletable(w.gtk))); }
// The same test as in toggle_maximize, so a page can tell from it whether the toggle may maximize.
Result<json> is_maximizable(Window& w) { return json(w.host.config.resizable && w.host.config.maximizable); }
Result<json> is_minimizable(Window& w) { return json(w.host.config.minimizable); }
Result<json> is_enabled(Window& w) { return json(static_cast<bool>(gtk_widget_get_sensitive(w.widget))); }

// Runs `fn` on the window named by "label", else on the calling window.
Result<json> with_window(Impl& impl, CommandCall& call, WindowFn fn) {
  YX_ARG(label, optional_label(call.args));
  // An absent label means the calling window; a label that matches nothing is a failure and does
  // not fall back to the caller.
  WindowHost* host = impl.find(label->value_or(call.window));
  if (!host) return fail("window not found");
  GtkWidget* widget = GTK_WIDGET(host->window);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  Window w{*host, call, host->window, widget, gdk, gtk_widget_get_scale_factor(widget),
           gdk ? gdk_window_get_state(gdk) : GdkWindowState{}};
  return fn(w);
}

// Gives a function that takes a Window the signature the table needs. The target is a template
// argument, so each instance is a plain function with nothing captured.
template <WindowFn fn>
Result<json> on_window(Impl& impl, CommandCall& call) {
  return with_window(impl, call, fn);
}

// Commands of one window go through on_window, which looks the window up; the others are listed
// directly. A new function here is registered only once it has a row.
const CoreCommand kWindowCommands[] = {
    {"window", "get_all_windows", all_windows},
    {"window", "cursor_position", cursor_position},
    {"window", "primary_monitor", primary_monitor},
    {"window", "available_monitors", available_monitors},
    {"window", "monitor_from_point", monitor_from_point},
    {"window", "current_monitor", on_window<current_monitor>},
    {"window", "show", on_window<show>},
    {"window", "hide", on_window<hide>},
    {"window", "set_focus", on_window<set_focus>},
    {"window", "maximize", on_window<maximize>},
    {"window", "unmaximize", on_window<unmaximize>},
    {"window", "unminimize", on_window<unminimize>},
    {"window", "toggle_maximize", on_window<toggle_maximize>},
    {"window", "set_size", on_window<set_size>},
    {"window", "set_position", on_window<set_position>},
    {"window", "start_dragging", on_window<start_dragging>},
    {"window", "inner_size", on_window<inner_size>},
    {"window", "outer_size", on_window<outer_size>},
    {"window", "inner_position", on_window<inner_position>},
    {"window", "outer_position", on_window<outer_position>},
    {"window", "scale_factor", on_window<scale_factor>},
    {"window", "title", on_window<title>},
    {"window", "theme", on_window<theme>},
    {"window", "is_visible", on_window<is_visible>},
    {"window", "is_focused", on_window<is_focused>},
    {"window", "is_maximized", on_window<is_maximized>},
    {"window", "is_minimized", on_window<is_minimized>},
    {"window", "is_fullscreen", on_window<is_fullscreen>},
    {"window", "is_always_on_top", on_window<is_always_on_top>},
    {"window", "is_decorated", on_window<is_decorated>},
    {"window", "is_resizable", on_window<is_resizable>},
    {"window", "is_closable", on_window<is_closable>},
    {"window", "is_maximizable", on_window<is_maximizable>},
    {"window", "is_minimizable", on_window<is_minimizable>},
    {"window", "is_enabled", on_window<is_enabled>},
};

}  // namespace

void register_window_commands(CommandRegistry& commands, Impl& impl) {
  add_core_commands(commands, impl, kWindowCommands);
}

}  // namespace yx::platform
