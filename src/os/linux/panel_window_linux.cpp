// The panel window on GTK 3 under X11.
//
// Windows expresses the panel's modes with extended window styles; X11 has no such styles, so the
// modes are made of the hints a window manager reads:
//   non-activating: WM_HINTS input false (accept-focus), _NET_WM_USER_TIME 0 at map (focus-on-map
//                   false), type UTILITY, skip taskbar and pager;
//   activatable:    input true, focus-on-map true, type NORMAL, skip pager false (it may appear in the
//                   window switcher), still out of the taskbar as the window was created.
// Both modes keep the window undecorated and in the keep-above layer, and clear any input shape
// (the click-through style of Windows). Window-manager frame attributes (rounded corners,
// non-client rendering) have no X11 counterpart and are not written.
//
// Rectangles arrive in physical pixels; GTK works in logical pixels, which are the physical ones
// divided by the window's integer scale factor, so odd values are rounded down under a scale of 2.
// The window manager may move a window when it maps it (openbox pulls it back into the work area),
// so the last requested rectangle is applied again after every map.
#include "os/panel_window.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstring>

// Xlib defines Status as a macro, which would hide yx::Status.
#undef Status

namespace yx::os {
namespace {

constexpr const char* kRequestedRectKey = "yx-panel-requested-rect";
constexpr const char* kMapHookKey = "yx-panel-map-hook";

GtkWindow* gtk_window_of(NativeWindow* handle) {
  auto* window = reinterpret_cast<GtkWindow*>(handle);
  return window != nullptr && GTK_IS_WINDOW(window) ? window : nullptr;
}

int scale_of(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  int scale = gdk_window ? gdk_window_get_scale_factor(gdk_window) : gtk_widget_get_scale_factor(GTK_WIDGET(window));
  return scale > 0 ? scale : 1;
}

// Rounds towards minus infinity, so that positions left of or above the origin stay consistent.
int floor_div(std::int32_t value, int divisor) {
  std::int64_t q = static_cast<std::int64_t>(value) / divisor;
  if (static_cast<std::int64_t>(value) % divisor != 0 && value < 0) --q;
  return static_cast<int>(q);
}

// GTK refuses sizes below one pixel.
int logical_size(std::int32_t physical, int scale) {
  int size = floor_div(physical, scale);
  return size > 0 ? size : 1;
}

const PanelRect* requested_rect(GtkWindow* window) {
  return static_cast<const PanelRect*>(g_object_get_data(G_OBJECT(window), kRequestedRectKey));
}

void remember_rect(GtkWindow* window, const PanelRect& rect) {
  g_object_set_data_full(G_OBJECT(window), kRequestedRectKey, new PanelRect(rect),
                         [](gpointer p) { delete static_cast<PanelRect*>(p); });
}

void move_and_size(GtkWindow* window, const PanelRect& rect) {
  const int scale = scale_of(window);
  const int width = logical_size(rect.w, scale);
  const int height = logical_size(rect.h, scale);
  int requested_width = -1, requested_height = -1;
  gtk_widget_get_size_request(GTK_WIDGET(window), &requested_width, &requested_height);
  // The panel is not resizable, so its size follows its size request; a pure move leaves both alone.
  if (requested_width != width || requested_height != height)
    gtk_widget_set_size_request(GTK_WIDGET(window), width, height);
  int current_width = 0, current_height = 0;
  gtk_window_get_size(window, &current_width, &current_height);
  if (current_width != width || current_height != height) gtk_window_resize(window, width, height);
  gtk_window_move(window, floor_div(rect.x, scale), floor_div(rect.y, scale));
}

gboolean reapply_after_map(GtkWidget* widget, GdkEvent*, gpointer) {
  GtkWindow* window = GTK_WINDOW(widget);
  if (const PanelRect* rect = requested_rect(window)) {
    const int scale = scale_of(window);
    gtk_window_move(window, floor_div(rect->x, scale), floor_div(rect->y, scale));
  }
  return FALSE;
}

void hook_map_once(GtkWindow* window) {
  if (g_object_get_data(G_OBJECT(window), kMapHookKey) != nullptr) return;
  g_signal_connect(window, "map-event", G_CALLBACK(reapply_after_map), nullptr);
  g_object_set_data(G_OBJECT(window), kMapHookKey, GINT_TO_POINTER(1));
}

void strip_caption_and_frame(GtkWindow* window) {
  if (gtk_window_get_decorated(window)) gtk_window_set_decorated(window, FALSE);
}

// Keeps the window in the above layer and, when it is on screen, on top of that layer.
void assert_above(GtkWindow* window) {
  gtk_window_set_keep_above(window, TRUE);
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window != nullptr && gtk_widget_get_mapped(GTK_WIDGET(window))) gdk_window_raise(gdk_window);
}

// The outer rectangle as the X server has it, frame extents included, in physical pixels.
std::optional<PanelRect> x_server_rect(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) return std::nullopt;
  GdkDisplay* display = gdk_window_get_display(gdk_window);
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  ::Window xid = GDK_WINDOW_XID(gdk_window);

  gdk_x11_display_error_trap_push(display);
  ::Window root = 0, child = 0;
  int gx = 0, gy = 0, left = 0, top = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  int got = XGetGeometry(x, xid, &root, &gx, &gy, &width, &height, &border, &depth);
  int translated = got ? XTranslateCoordinates(x, xid, root, 0, 0, &left, &top, &child) : False;
  long frame[4] = {0, 0, 0, 0};  // left, right, top, bottom
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (translated &&
      XGetWindowProperty(x, xid, XInternAtom(x, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      type == XA_CARDINAL && format == 32 && count == 4) {
    std::memcpy(frame, data, sizeof frame);
  }
  if (data != nullptr) XFree(data);
  if (gdk_x11_display_error_trap_pop(display) != 0 || !got || !translated) return std::nullopt;
  return PanelRect{static_cast<std::int32_t>(left - frame[0]), static_cast<std::int32_t>(top - frame[2]),
                   static_cast<std::int32_t>(width + frame[0] + frame[1]),
                   static_cast<std::int32_t>(height + frame[2] + frame[3])};
}

class GtkPanelWindow final : public PanelWindow {
 public:
  void claim_styles(NativeWindow* handle, bool non_activating) override {
    GtkWindow* window = gtk_window_of(handle);
    if (window == nullptr) return;
    gtk_window_set_accept_focus(window, !non_activating);
    gtk_window_set_focus_on_map(window, !non_activating);
    gtk_window_set_type_hint(window, non_activating ? GDK_WINDOW_TYPE_HINT_UTILITY : GDK_WINDOW_TYPE_HINT_NORMAL);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_skip_pager_hint(window, non_activating);
    gtk_widget_input_shape_combine_region(GTK_WIDGET(window), nullptr);
    strip_caption_and_frame(window);
    assert_above(window);
  }

  Status place(NativeWindow* handle, const PanelRect& rect) override {
    GtkWindow* window = gtk_window_of(handle);
    if (window == nullptr) return fail("the panel handle is not a GTK window");
    strip_caption_and_frame(window);
    // A realized window has its scale factor and its X window, which the move needs.
    gtk_widget_realize(GTK_WIDGET(window));
    hook_map_once(window);
    remember_rect(window, rect);
    move_and_size(window, rect);
    assert_above(window);
    return {};
  }

  void move(NativeWindow* handle, const PanelRect& rect) override {
    GtkWindow* window = gtk_window_of(handle);
    if (window == nullptr) return;
    remember_rect(window, rect);
    move_and_size(window, rect);
  }

  void show_without_activation(NativeWindow* handle) override {
    GtkWindow* window = gtk_window_of(handle);
    if (window == nullptr) return;
    hook_map_once(window);
    // The focus-on-map hint is read when the window maps, which gtk_widget_show does at once for a
    // toplevel; the mode's own value comes back right after.
    const gboolean focus_on_map = gtk_window_get_focus_on_map(window);
    gtk_window_set_focus_on_map(window, FALSE);
    gtk_widget_show(GTK_WIDGET(window));
    gtk_window_set_focus_on_map(window, focus_on_map);
  }

  void bring_to_foreground(NativeWindow* handle) override {
    GtkWindow* window = gtk_window_of(handle);
    if (window == nullptr || !gtk_widget_get_visible(GTK_WIDGET(window))) return;
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    guint32 now = GDK_CURRENT_TIME;
    if (gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window)) {
      // A current server time as the user time tells the window manager's focus-stealing guard
      // that this request is not older than the user's last action.
      now = gdk_x11_get_server_time(gdk_window);
      gdk_x11_window_set_user_time(gdk_window, now);
    }
    gtk_window_present_with_time(window, now);
  }

  std::optional<PanelRect> outer_rect(NativeWindow* handle) override {
    GtkWindow* window = gtk_window_of(handle);
    if (window == nullptr) return std::nullopt;
    // Where this code last put the window: the X server catches up a round trip later (and GTK
    // applies a hidden window's position only when it maps), and a move must start from the
    // rectangle the previous frame asked for.
    if (const PanelRect* rect = requested_rect(window)) return *rect;
    gtk_widget_realize(GTK_WIDGET(window));
    return x_server_rect(window);
  }
};

}  // namespace

PanelWindow& system_panel_window() {
  static GtkPanelWindow* window = new GtkPanelWindow();
  return *window;
}

}  // namespace yx::os
