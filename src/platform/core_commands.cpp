// The platform's own page commands: the event bus, window operations and monitors, web views and
// application information ("plugin:event|listen", "plugin:window|show", ...).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include "platform/application_impl.h"

namespace yx::platform {

namespace {

using nlohmann::json;

Result<json> parse_args(const CommandRequest& request) {
  if (request.payload.is_bytes) return fail("expected a JSON object of arguments");
  json args = json::parse(request.payload.json, nullptr, false);
  if (args.is_discarded() || !args.is_object()) return fail("expected a JSON object of arguments");
  return args;
}

json monitor_json(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  GdkRectangle geo, work;
  gdk_monitor_get_geometry(monitor, &geo);
  gdk_monitor_get_workarea(monitor, &work);
  int s = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {{"name", model ? json(model) : json(nullptr)},
          {"size", {{"width", geo.width * s}, {"height", geo.height * s}}},
          {"position", {{"x", geo.x * s}, {"y", geo.y * s}}},
          {"scaleFactor", s},
          {"workArea",
           {{"position", {{"x", work.x * s}, {"y", work.y * s}}},
            {"size", {{"width", work.width * s}, {"height", work.height * s}}}}}};
}

Result<json> pointer_position() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return fail("no pointer device");
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  GdkMonitor* m = gdk_display_get_monitor_at_point(display, x, y);
  int s = m ? gdk_monitor_get_scale_factor(m) : 1;
  return json{{"x", x * s}, {"y", y * s}};
}

// A size or position argument {type: "Logical"|"Physical", ...} converted to logical pixels.
int logical(const json& value, const char* key, int scale) {
  double v = value.value(key, 0.0);
  if (value.value("type", std::string("Logical")) == "Physical") v /= scale;
  return static_cast<int>(v + (v >= 0 ? 0.5 : -0.5));
}

Result<json> window_command(Application::Impl& impl, std::string_view command, const json& args,
                            const CommandRequest& request) {
  GdkDisplay* display = gdk_display_get_default();
  if (command == "get_all_windows") {
    json labels = json::array();
    for (auto& w : impl.windows)
      if (w->window) labels.push_back(w->config.label);
    return labels;
  }
  if (command == "cursor_position") return pointer_position();
  if (command == "primary_monitor") {
    GdkMonitor* m = gdk_display_get_primary_monitor(display);
    if (!m && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
    return monitor_json(m);
  }
  if (command == "available_monitors") {
    json all = json::array();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
      all.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    return all;
  }
  if (command == "monitor_from_point") {
    // Physical pixels in; the monitor whose physical area holds the point, or null.
    double x = args.value("x", 0.0), y = args.value("y", 0.0);
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      GdkMonitor* m = gdk_display_get_monitor(display, i);
      GdkRectangle g;
      gdk_monitor_get_geometry(m, &g);
      int s = gdk_monitor_get_scale_factor(m);
      if (x >= g.x * s && x < (g.x + g.width) * s && y >= g.y * s && y < (g.y + g.height) * s)
        return monitor_json(m);
    }
    return json(nullptr);
  }

  std::string label = args.contains("label") && args["label"].is_string() ? args["label"].get<std::string>()
                                                                            : request.window;
  WindowHost* host = impl.find(label);
  if (!host) return fail("window not found");
  GtkWindow* w = host->window;
  GtkWidget* widget = GTK_WIDGET(w);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  const int scale = gtk_widget_get_scale_factor(widget);
  const auto state = gdk ? gdk_window_get_state(gdk) : GdkWindowState{};

  if (command == "current_monitor") {
    if (!gdk) return json(nullptr);
    return monitor_json(gdk_display_get_monitor_at_window(display, gdk));
  }
  if (command == "show") return (gtk_widget_show(widget), json(nullptr));
  if (command == "hide") return (gtk_widget_hide(widget), json(nullptr));
  if (command == "set_focus") return (gtk_window_present_with_time(w, GDK_CURRENT_TIME), json(nullptr));
  if (command == "maximize") return (gtk_window_maximize(w), json(nullptr));
  if (command == "unmaximize") return (gtk_window_unmaximize(w), json(nullptr));
  if (command == "unminimize") return (gtk_window_deiconify(w), json(nullptr));
  if (command == "toggle_maximize") {
    if (state & GDK_WINDOW_STATE_MAXIMIZED)
      gtk_window_unmaximize(w);
    else if (host->config.resizable && host->config.maximizable)
      gtk_window_maximize(w);
    return json(nullptr);
  }
  if (command == "set_size") {
    const json& v = args.value("value", json::object());
    gtk_window_resize(w, std::max(1, logical(v, "width", scale)), std::max(1, logical(v, "height", scale)));
    return json(nullptr);
  }
  if (command == "set_position") {
    const json& v = args.value("value", json::object());
    gtk_window_move(w, logical(v, "x", scale), logical(v, "y", scale));
    return json(nullptr);
  }
  if (command == "start_dragging") {
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = gdk_seat_get_pointer(seat);
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(w, 1, x, y, GDK_CURRENT_TIME);
    return json(nullptr);
  }
  if (command == "inner_size" || command == "outer_size") {
    int width = 0, height = 0;
    if (command == "outer_size" && gdk) {
      GdkRectangle r;
      gdk_window_get_frame_extents(gdk, &r);
      width = r.width;
      height = r.height;
    } else {
      gtk_window_get_size(w, &width, &height);
    }
    return json{{"width", width * scale}, {"height", height * scale}};
  }
  if (command == "inner_position") {
    int x = 0, y = 0;
    if (gdk) gdk_window_get_origin(gdk, &x, &y);
    return json{{"x", x * scale}, {"y", y * scale}};
  }
  if (command == "outer_position") {
    // The position that set_position (gtk_window_move) takes back, so that reading and setting
    // pair exactly: with the program's own title bar, GTK leaves the window's invisible resize
    // border out of both; with a window manager's frame, both name the frame's corner.
    int x = 0, y = 0;
    gtk_window_get_position(w, &x, &y);
    return json{{"x", x * scale}, {"y", y * scale}};
  }
  if (command == "scale_factor") return json(scale);
  if (command == "title") return json(gtk_window_get_title(w) ? gtk_window_get_title(w) : "");
  if (command == "theme") {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return json(dark ? "dark" : "light");
  }
  if (command == "is_visible") return json(static_cast<bool>(gtk_widget_get_visible(widget)));
  if (command == "is_focused") return json(static_cast<bool>(gtk_window_is_active(w)));
  if (command == "is_maximized") return json((state & GDK_WINDOW_STATE_MAXIMIZED) != 0);
  if (command == "is_minimized") return json((state & GDK_WINDOW_STATE_ICONIFIED) != 0);
  if (command == "is_fullscreen") return json((state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
  if (command == "is_always_on_top") return json(host->config.always_on_top);
  if (command == "is_decorated") return json(static_cast<bool>(gtk_window_get_decorated(w)));
  if (command == "is_resizable") return json(static_cast<bool>(gtk_window_get_resizable(w)));
  if (command == "is_closable") return json(static_cast<bool>(gtk_window_get_deletable(w)));
  if (command == "is_maximizable") return json(host->config.resizable && host->config.maximizable);
  if (command == "is_minimizable") return json(host->config.minimizable);
  if (command == "is_enabled") return json(static_cast<bool>(gtk_widget_get_sensitive(widget)));
  return fail("unsupported window command");
}

Result<json> event_command(Application::Impl& impl, std::string_view command, const json& args,
                           const CommandRequest& request) {
  auto event = args.find("event");
  if (event == args.end() || !event->is_string()) return fail("invalid args `event`: expected a string");
  const std::string name = event->get<std::string>();
  if (name.empty()) return fail("invalid args `event`: the event name is empty");
  if (command == "listen") {
    WindowHost* host = impl.find(request.window);
    if (!host) return fail("window not found");
    auto handler = args.find("handler");
    if (handler == args.end() || !handler->is_number_unsigned())
      return fail("invalid args `handler`: expected a callback id");
    std::uint64_t id = impl.next_event_id++;
    host->listeners[id] = EventListener{name, handler->get<std::uint32_t>()};
    return json(id);
  }
  if (command == "unlisten") {
    if (WindowHost* host = impl.find(request.window)) {
      auto id = args.find("eventId");
      if (id != args.end() && id->is_number_unsigned()) host->listeners.erase(id->get<std::uint64_t>());
    }
    return json(nullptr);
  }
  const std::string payload = args.contains("payload") ? args["payload"].dump() : "null";
  if (command == "emit") {
    impl.emit_everywhere(name, payload);
    return json(nullptr);
  }
  if (command == "emit_to") {
    const json& target = args.value("target", json());
    std::string label = target.is_string() ? target.get<std::string>() : target.value("label", std::string());
    impl.emit_window(label, name, payload);
    return json(nullptr);
  }
  return fail("unsupported event command");
}

Result<json> webview_command(Application::Impl& impl, std::string_view command, const json& args,
                             const CommandRequest& request) {
  if (command == "get_all_webviews") {
    json all = json::array();
    for (auto& w : impl.windows)
      if (w->window) all.push_back({{"label", w->config.label}, {"windowLabel", w->config.label}});
    return all;
  }
  std::string label = args.value("label", request.window);
  WindowHost* host = impl.find(label);
  if (!host) return fail("webview not found");
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(host->view));
  if (command == "webview_position") return json{{"x", 0}, {"y", 0}};
  if (command == "webview_size") {
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(host->view), &a);
    return json{{"width", a.width * scale}, {"height", a.height * scale}};
  }
  if (command == "internal_toggle_devtools") {
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(host->view);
    WebKitSettings* settings = webkit_web_view_get_settings(host->view);
    if (!webkit_settings_get_enable_developer_extras(settings)) webkit_settings_set_enable_developer_extras(settings, TRUE);
    webkit_web_inspector_show(inspector);
    return json(nullptr);
  }
  return fail("unsupported webview command");
}

Result<json> app_command(Application::Impl& impl, std::string_view command) {
  const auto& package = impl.ctx.package;
  if (command == "name") return json(package.product_name);
  if (command == "version") return json(package.version_text);
  if (command == "identifier") return json(package.identifier);
  if (command == "bundle_type") return json(nullptr);  // not an installed package format
  if (command == "platform_version") return json(nullptr);
  if (command == "supports_multiple_windows") return json(true);
  if (command == "register_listener" || command == "remove_listener") return json(nullptr);
  return fail("unsupported app command");
}

}  // namespace

bool Application::Impl::handle_core_command(std::string_view service, std::string_view command,
                                            CommandRequest& request) {
  if (service != "event" && service != "window" && service != "webview" && service != "app" &&
      service != "resources")
    return false;
  auto args = parse_args(request);
  if (!args) {
    request.responder->reject(args.error());
    return true;
  }
  Result<json> result = fail("");
  if (service == "event")
    result = event_command(*this, command, *args, request);
  else if (service == "window")
    result = window_command(*this, command, *args, request);
  else if (service == "webview")
    result = webview_command(*this, command, *args, request);
  else if (service == "app")
    result = app_command(*this, command);
  else
    result = json(nullptr);  // resources: nothing of the core holds any
  if (result)
    request.responder->resolve(result->dump());
  else
    request.responder->reject(result.error());
  return true;
}

}  // namespace yx::platform
