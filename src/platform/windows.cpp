// Creating the configured windows and their web views, and turning GTK's window signals into the
// platform's window events.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/application_impl.h"
#include "platform/startup_marks.h"

namespace yx::platform {

namespace {

constexpr const char* kOrigin = "yoxel://localhost/";

bool is_own_page(const char* uri) { return uri && g_str_has_prefix(uri, kOrigin); }

// Only the program's own pages may load in its views: anything else (links, redirects, frames of
// other origins) is refused, and so is every new window.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    if (!is_own_page(uri) && !(uri && g_str_equal(uri, "about:blank"))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

GtkWidget* refuse_new_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// A hidden page's timers keep their times: the main page is hidden most of the time and still tells
// a hotkey's tap from a hold by 250 and 300 ms timers, which WebKit would otherwise stretch to a
// second or more.
void keep_timers_of_hidden_pages(WebKitSettings* settings) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_str_equal(webkit_feature_get_identifier(feature), "HiddenPageDOMTimerThrottling"))
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
  }
  webkit_feature_list_unref(features);
}

struct SignalContext {
  Application::Impl* impl;
  WindowHost* host;
};

void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* c = static_cast<SignalContext*>(data);
  if (event == WEBKIT_LOAD_STARTED) mark_startup(StartupMark::web_process_up);
  if (event == WEBKIT_LOAD_COMMITTED) {
    // A new document: the old page's listeners, pending replies and service registrations are gone with it.
    ++c->host->page_generation;
    c->host->listeners.clear();
    for (auto& plugin : c->impl->plugins) plugin->page_loaded(*c->impl->self, c->host->config.label);
    if (!c->host->page_committed) {
      c->host->page_committed = true;
      if (c->host->show_at_commit && c->host->window) gtk_widget_show(GTK_WIDGET(c->host->window));
    }
  }
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* c = static_cast<SignalContext*>(data);
  WindowEvent event{WindowEventKind::CloseRequested};
  for (auto& handler : c->host->handlers) handler(event);
  return event.close_prevented() ? TRUE : FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* c = static_cast<SignalContext*>(data);
  c->impl->window_event(*c->host, WindowEventKind::Destroyed);
  c->host->window = nullptr;
  c->host->listeners.clear();
}

gboolean on_configure(GtkWidget* widget, GdkEventConfigure* e, gpointer data) {
  auto* c = static_cast<SignalContext*>(data);
  WindowHost& h = *c->host;
  if (e->x != h.last_x || e->y != h.last_y) {
    h.last_x = e->x;
    h.last_y = e->y;
    c->impl->window_event(h, WindowEventKind::Moved);
  }
  if (e->width != h.last_w || e->height != h.last_h) {
    h.last_w = e->width;
    h.last_h = e->height;
    c->impl->window_event(h, WindowEventKind::Resized);
  }
  return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  auto* c = static_cast<SignalContext*>(data);
  c->impl->window_event(*c->host, WindowEventKind::Focused);
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  auto* c = static_cast<SignalContext*>(data);
  c->impl->window_event(*c->host, WindowEventKind::Blurred);
  return FALSE;
}

gboolean on_map(GtkWidget*, GdkEvent*, gpointer) {
  mark_startup(StartupMark::window_shown);
  return FALSE;
}

// A window whose page was held back gets it as soon as it is shown, whoever shows it.
void on_show(GtkWidget*, gpointer data) {
  auto* c = static_cast<SignalContext*>(data);
  c->impl->load_page(*c->host);
}

void on_scale(GObject*, GParamSpec*, gpointer data) {
  auto* c = static_cast<SignalContext*>(data);
  c->impl->window_event(*c->host, WindowEventKind::ScaleChanged);
}

GdkPixbuf* icon_pixbuf(const unsigned char* rgba) {
  if (!rgba) return nullptr;
  return gdk_pixbuf_new_from_data(rgba, GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4, nullptr, nullptr);
}

void apply_window_config(GtkWindow* window, const WindowConfig& c, GdkPixbuf* icon) {
  gtk_window_set_title(window, c.title.c_str());
  gtk_window_set_default_size(window, c.width, c.height);
  if (!c.resizable) gtk_widget_set_size_request(GTK_WIDGET(window), c.width, c.height);
  gtk_window_set_resizable(window, c.resizable);
  if (c.min_width || c.max_width) {
    GdkGeometry g{};
    int mask = 0;
    if (c.min_width) {
      g.min_width = *c.min_width;
      g.min_height = c.min_height.value_or(0);
      mask |= GDK_HINT_MIN_SIZE;
    }
    if (c.max_width) {
      g.max_width = *c.max_width;
      g.max_height = c.max_height.value_or(G_MAXINT);
      mask |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(window, nullptr, &g, static_cast<GdkWindowHints>(mask));
  }
  if (c.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_decorated(window, c.decorations);
  if (c.decorations) {
    // A client-side title bar, so the program can colour it like the rest of its window.
    GtkWidget* bar = gtk_header_bar_new();
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
    gtk_header_bar_set_title(GTK_HEADER_BAR(bar), c.title.c_str());
    gtk_widget_show(bar);
    gtk_window_set_titlebar(window, bar);
  }
  gtk_window_set_deletable(window, c.closable);
  gtk_window_set_keep_above(window, c.always_on_top);
  gtk_window_set_keep_below(window, c.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, c.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, c.skip_taskbar);
  gtk_window_set_focus_on_map(window, c.focus);
  gtk_window_set_accept_focus(window, c.focusable);
  if (c.visible_on_all_workspaces) gtk_window_stick(window);
  if (c.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(window), visual);
    gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
  }
  if (icon) gtk_window_set_icon(window, icon);
}

WebKitWebView* make_view(Application::Impl& impl, WindowHost& host, WebKitWebView* first_view) {
  host.content = webkit_user_content_manager_new();
  // The core page API first (with this window's label), then the plug-ins' page APIs.
  bool first = true;
  for (const auto& script : impl.ctx.page_api_scripts) {
    std::string source = script;
    if (first) {
      auto fill = [&source](std::string_view placeholder, const std::string& value) {
        auto at = source.find(placeholder);
        if (at != std::string::npos) source.replace(at, placeholder.size(), value);
      };
      fill("__YX_WINDOW_LABEL__", host.config.label);
      fill("__YX_SERVICE_ORIGIN__", impl.service_origin);
      fill("__YX_INVOKE_KEY__", impl.invoke_key);
      first = false;
    }
    // The top frame only: a frame inside the page (a sandboxed one included) gets no page API.
    WebKitUserScript* user_script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(host.content, user_script);
    webkit_user_script_unref(user_script);
  }

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, impl.automation);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, impl.automation);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  keep_timers_of_hidden_pages(settings);

  // Every view after the first is related to it, so all pages share one web process instead of
  // each starting its own (the largest part of the program's memory).
  auto* view = WEBKIT_WEB_VIEW(first_view
      ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first_view, "user-content-manager", host.content,
                     "settings", settings, "is-controlled-by-automation", impl.automation ? TRUE : FALSE, nullptr)
      : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", impl.web_context, "user-content-manager", host.content,
                     "settings", settings, "is-controlled-by-automation", impl.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  if (host.config.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(refuse_new_view), nullptr);
  return view;
}

}  // namespace

void register_bridge(Application::Impl& impl, WindowHost& host);  // bridge.cpp

void Application::Impl::load_page(WindowHost& host) {
  if (host.page_requested || !host.view) return;
  host.page_requested = true;
  std::string uri = std::string(kOrigin) + (host.config.page.empty() ? "" : host.config.page.substr(1));
  webkit_web_view_load_uri(host.view, uri.c_str());
}

void Application::show_window_at_first_commit(std::string_view label) {
  WindowHost* host = impl_->find(label);
  if (!host) return;
  if (host->page_committed)
    gtk_widget_show(GTK_WIDGET(host->window));
  else
    host->show_at_commit = true;
}

void Application::Impl::load_deferred_pages() {
  for (auto& host : windows)
    if (host->window) load_page(*host);
}

namespace {

// The pages share one web process, whose main thread runs every page's scripts and layout: a page
// held back (`defer_page`) loads once the first page asks for it after its first paint, or when its
// window is shown. Should the first page never ask (it failed before drawing), the held-back pages
// load a few seconds after it finished loading.
constexpr guint kDeferredPageFallbackSeconds = 5;

void first_page_loaded(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto* impl = static_cast<Application::Impl*>(data);
  if (impl->deferred_fallback_armed) return;
  impl->deferred_fallback_armed = true;
  g_timeout_add_seconds(
      kDeferredPageFallbackSeconds,
      [](gpointer p) -> gboolean {
        static_cast<Application::Impl*>(p)->load_deferred_pages();
        return G_SOURCE_REMOVE;
      },
      impl);
}

}  // namespace

void Application::Impl::create_windows() {
  if (invoke_key.empty()) invoke_key = new_invoke_key();
  GdkPixbuf* icon = icon_pixbuf(ctx.window_icon_rgba);
  std::vector<WindowHost*> created;
  for (const auto& config : ctx.config.windows) {
    if (!config.create) continue;
    auto host = std::make_unique<WindowHost>();
    host->config = config;
    host->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    apply_window_config(host->window, config, icon);
    host->view = make_view(*this, *host, windows.empty() ? nullptr : windows.front()->view);
    gtk_container_add(GTK_CONTAINER(host->window), GTK_WIDGET(host->view));
    gtk_widget_show(GTK_WIDGET(host->view));
    register_bridge(*this, *host);
    if (windows.empty()) g_signal_connect(host->view, "load-changed", G_CALLBACK(first_page_loaded), this);

    auto* sc = new SignalContext{this, host.get()};  // lives as long as the window's signals
    g_signal_connect(host->window, "delete-event", G_CALLBACK(on_delete), sc);
    g_signal_connect(host->window, "destroy", G_CALLBACK(on_destroy), sc);
    g_signal_connect(host->window, "configure-event", G_CALLBACK(on_configure), sc);
    g_signal_connect(host->window, "focus-in-event", G_CALLBACK(on_focus_in), sc);
    g_signal_connect(host->window, "focus-out-event", G_CALLBACK(on_focus_out), sc);
    g_signal_connect(host->window, "notify::scale-factor", G_CALLBACK(on_scale), sc);
    g_signal_connect(host->window, "map-event", G_CALLBACK(on_map), sc);
    g_signal_connect(host->window, "show", G_CALLBACK(on_show), sc);
    g_signal_connect(host->view, "load-changed", G_CALLBACK(load_changed), sc);

    // The page's load starts at once: its web process comes up while the windows are realised.
    if (!config.defer_page) load_page(*host);
    created.push_back(host.get());
    windows.push_back(std::move(host));
  }
  // Realise before returning to the event loop, so every native window exists before a page's
  // first command can be handled; the windows stay hidden unless configured visible.
  for (WindowHost* host : created) {
    gtk_widget_realize(GTK_WIDGET(host->window));
    if (host->config.visible) gtk_widget_show(GTK_WIDGET(host->window));
  }
  if (icon) g_object_unref(icon);
}

}  // namespace yx::platform
