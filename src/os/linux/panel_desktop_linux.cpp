// Desktop questions of the panel, answered from GDK and the X server.
//
// Windows answers "may I notify the user now?" with one state (SHQueryUserNotificationState). Here
// the answer is assembled from the two states a Linux desktop exposes:
//   quiet time  -> org.gnome.desktop.notifications show-banners = false (only when that schema is
//                  installed; without it the desktop has no quiet time to honour);
//   busy        -> the active window (_NET_ACTIVE_WINDOW) is full screen (_NET_WM_STATE_FULLSCREEN),
//                  as a presentation, a game or a full-screen video is;
// and the answer is false in either case, true otherwise.
//
// The pointer's button state in the X core protocol is logical (after the pointer mapping), while
// the primary button is a physical one: the right button when a left-handed mapping swaps buttons
// 1 and 3. The physical button's state is read through the mapping.
#include "os/panel_desktop.h"

#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#undef Status  // Xlib's macro would hide yx::Status

namespace yx::os {
namespace {

constexpr const char* kNotificationSchema = "org.gnome.desktop.notifications";
constexpr const char* kShowBannersKey = "show-banners";

Display* x_display() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  return GDK_DISPLAY_XDISPLAY(display);
}

std::int32_t wrapping_mul(int value, int factor) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) * static_cast<std::uint32_t>(factor));
}

bool quiet_time() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return false;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kNotificationSchema, TRUE);
  if (schema == nullptr) return false;
  bool quiet = false;
  if (g_settings_schema_has_key(schema, kShowBannersKey)) {
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    quiet = !g_settings_get_boolean(settings, kShowBannersKey);
    g_object_unref(settings);
  }
  g_settings_schema_unref(schema);
  return quiet;
}

// Reads up to `max_items` 32-bit items of a window property of `type`. The window may vanish at any
// time, so X errors are trapped and give an empty answer.
std::vector<unsigned long> read_property(Display* x, ::Window window, const char* name, Atom type, long max_items) {
  std::vector<unsigned long> items;
  GdkDisplay* display = gdk_display_get_default();
  gdk_x11_display_error_trap_push(display);
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, max_items, False, type, &actual, &format,
                         &count, &after, &data) == Success &&
      actual == type && format == 32 && data != nullptr) {
    // Xlib hands 32-bit items back as longs.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data != nullptr) XFree(data);
  gdk_x11_display_error_trap_pop_ignored(display);
  return items;
}

bool active_window_full_screen(Display* x) {
  auto active = read_property(x, DefaultRootWindow(x), "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
  if (active.empty() || active[0] == None) return false;
  const Atom full_screen = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False);
  for (unsigned long state : read_property(x, active[0], "_NET_WM_STATE", XA_ATOM, 64))
    if (state == full_screen) return true;
  return false;
}

}  // namespace

Result<PanelRect> pointer_work_area() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return fail("the pointer position cannot be read");
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // GDK answers the nearest monitor for a point outside every monitor.
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
  if (monitor == nullptr) return fail("GetMonitorInfoW failed");
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  return PanelRect{wrapping_mul(area.x, scale), wrapping_mul(area.y, scale), wrapping_mul(area.width, scale),
                          wrapping_mul(area.height, scale)};
}

bool primary_button_down() {
  Display* x = x_display();
  if (x == nullptr) return false;
  unsigned char map[256] = {};
  const int mapped = XGetPointerMapping(x, map, sizeof map);
  const int physical = mapped >= 1 && map[0] == 3 ? 3 : 1;
  const int logical = mapped >= physical ? map[physical - 1] : physical;
  if (logical < 1 || logical > 5) return false;  // 0: the button is switched off
  ::Window root = 0, child = 0;
  int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(x, DefaultRootWindow(x), &root, &child, &root_x, &root_y, &win_x, &win_y, &mask)) return false;
  return (mask & (Button1Mask << (logical - 1))) != 0;
}

Result<bool> should_show_panel() {
  Display* x = x_display();
  if (x == nullptr) return fail("the desktop state cannot be read: no display");
  if (quiet_time()) return false;
  return !active_window_full_screen(x);
}

}  // namespace yx::os
