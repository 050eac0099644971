// Placing a window from native code before it is first shown: the monitors, the frame the program's
// own title bar and border put around the window, and the placement itself. Physical pixels are
// GTK's logical ones times the scale factor.
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/application_impl.h"

namespace yx::platform {

int to_logical(double physical, int scale) {
  const double x = physical / scale;
  return static_cast<int>(x + (x >= 0 ? 0.5 : -0.5));
}

ScreenRect monitor_rect(GdkMonitor* monitor) {
  GdkRectangle g;
  gdk_monitor_get_geometry(monitor, &g);
  const int s = gdk_monitor_get_scale_factor(monitor);
  return {g.x * s, g.y * s, g.width * s, g.height * s};
}

std::vector<ScreenRect> Application::monitors() const {
  GdkDisplay* display = gdk_display_get_default();
  std::vector<ScreenRect> all;
  if (!display) return all;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
    all.push_back(monitor_rect(gdk_display_get_monitor(display, i)));
  if (all.empty())
    if (GdkMonitor* primary = gdk_display_get_primary_monitor(display)) all.push_back(monitor_rect(primary));
  return all;
}

// With the program's own title bar, the window is all of its frame: GTK lays it out as a border
// around the title bar and the content (the web view), and the outer position GTK reads and sets
// (gtk_window_get_position, gtk_window_move) is the corner inside the border, while the inner size
// is the content's. The layout exists once the window is realised, before it is first shown. GTK
// hands the configured minimum size to the window manager as the whole frame's, so the smallest
// inner size is that less the frame.
WindowFrame Application::window_frame(std::string_view label) const {
  WindowHost* host = impl_->find(label);
  if (!host) return {};
  GtkWidget* window = GTK_WIDGET(host->window);
  const int s = gtk_widget_get_scale_factor(window);
  WindowFrame frame;
  GtkWidget* content = gtk_bin_get_child(GTK_BIN(host->window));
  GtkWidget* titlebar = gtk_window_get_titlebar(host->window);
  if (content && titlebar && gtk_widget_get_realized(window)) {
    GtkAllocation whole, inner, bar;
    gtk_widget_get_allocation(window, &whole);
    gtk_widget_get_allocation(content, &inner);
    gtk_widget_get_allocation(titlebar, &bar);
    if (whole.width > 1 && inner.width > 1) {
      const int left = inner.x, top = bar.y;
      frame.margins = {left * s, top * s, (whole.width - left - inner.width) * s,
                       (whole.height - top - inner.height) * s};
    }
  }
  frame.min_width = std::max(0, host->config.min_width.value_or(0) * s - frame.margins.left - frame.margins.right);
  frame.min_height = std::max(0, host->config.min_height.value_or(0) * s - frame.margins.top - frame.margins.bottom);
  return frame;
}

Status Application::maximize_window(std::string_view label) {
  WindowHost* host = impl_->find(label);
  if (!host) return fail("window not found");
  gtk_window_maximize(host->window);
  return {};
}

Status Application::place_window(std::string_view label, const ScreenRect& r) {
  WindowHost* host = impl_->find(label);
  if (!host) return fail("window not found");
  const int s = gtk_widget_get_scale_factor(GTK_WIDGET(host->window));
  gtk_window_resize(host->window, std::max(1, to_logical(r.width, s)), std::max(1, to_logical(r.height, s)));
  gtk_window_move(host->window, to_logical(r.x, s), to_logical(r.y, s));
  return {};
}

}  // namespace yx::platform
