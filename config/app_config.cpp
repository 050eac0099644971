/*
 * Builds the application context out of compiled-in constants: two window descriptions, two
 * content security policies, the updater's settings and the table of which window may call which
 * platform command. The helpers share no state and each returns a fresh value, which
 * generate_context gathers into one context. It parses the version on the way and returns early if
 * that fails, so a caller gets a complete context or an error. The labels "main" and "panel" tie
 * the parts together: the grants name windows by the same strings the window descriptions carry.
 */
#include "config/app_config.h"

#include "config/page_api_scripts.h"

namespace yx::config {

using platform::CspDirective;
using platform::WindowConfig;

namespace {

constexpr const char* kProductName = "Yoxel";
constexpr const char* kVersion = YX_VERSION;  // the project's version (CMakeLists.txt)
constexpr const char* kIdentifier = "app.yoxel.vorlane";

// Public half of the update-signing key pair (the base64 of its minisign public-key file). The
// private half is held by whoever signs releases and never enters the program.
constexpr const char* kUpdatePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IEZEREFDRTEwOERENjM3NjUKUldSbE45YU5FTTdhL2VX"
    "VFRJNjNGcUFjSUprU2JWVEo4Y1NqK0duLy9Pc1hHWmxDeWU3YzdFc1AK";

// The label must stay equal to the "main" used in the grants below, or this window's page loses
// its commands. The window opens at 1100 by 760 and may shrink to 420 by 480.
WindowConfig main_window() {
  WindowConfig w;
  w.label = "main";
  w.page = "/index.html";
  w.title = "Yoxel";
  w.width = 1100;
  w.height = 760;
  w.min_width = 420;
  w.min_height = 480;
  w.center = true;
  return w;
}

// Without decorations there is no title bar to drag the panel by, which is why its page alone is
// granted start_dragging in kPanelOnly. No minimum size is set because the window is not
// resizable.
WindowConfig panel_window() {
  WindowConfig w;
  w.label = "panel";
  w.page = "/panel.html";
  w.title = "Yoxel panel";
  w.width = 377;
  w.height = 420;
  w.resizable = false;
  w.decorations = false;
  w.transparent = true;
  w.shadow = false;
  w.always_on_top = true;
  w.skip_taskbar = true;
  w.focus = false;
  w.focusable = true;
  // Hidden until summoned: its page waits until the main page has painted.
  w.defer_page = true;
  return w;
}

// Scripts may come only from the program's own origin, while styles may also be inline. Kinds of
// content without an entry, such as media, fall back to default-src; base-uri and form-action have
// no such fallback and need their own lines. Connections may go to any https host, but over plain
// http only to ipc.localhost.
std::vector<CspDirective> production_policy() {
  return {
      {"default-src", {"'self'"}},
      {"script-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", {"'self'", "data:", "blob:"}},
      {"font-src", {"'self'", "data:"}},
      {"connect-src", {"'self'", "ipc:", "http://ipc.localhost", "https:"}},
      {"object-src", {"'none'"}},
      {"base-uri", {"'self'"}},
      {"form-action", {"'none'"}},
  };
}

// Widens a copy of the production policy, so later changes there carry over. Only connect-src
// grows, from four sources to six; the entry is found by name, so renaming it would silently leave
// the development server blocked. The port must match dev_url.
std::vector<CspDirective> development_policy() {
  auto policy = production_policy();
  for (auto& d : policy) {
    if (d.name == "connect-src") {
      d.sources.push_back("ws://localhost:1420");
      d.sources.push_back("http://localhost:1420");
    }
  }
  return policy;
}

// The platform's and the plug-in services' page commands, by who may call them. (The program's own
// commands name their windows in their registry entries.)
constexpr const char* kBothWindows[] = {
    // events
    "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten",
    // read-only window queries, and the title bar's double click
    "plugin:window|current_monitor", "plugin:window|primary_monitor", "plugin:window|available_monitors",
    "plugin:window|monitor_from_point", "plugin:window|cursor_position", "plugin:window|get_all_windows",
    "plugin:window|inner_position", "plugin:window|outer_position", "plugin:window|inner_size",
    "plugin:window|outer_size", "plugin:window|scale_factor", "plugin:window|title", "plugin:window|theme",
    "plugin:window|is_always_on_top", "plugin:window|is_closable", "plugin:window|is_decorated",
    "plugin:window|is_enabled", "plugin:window|is_focused", "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable", "plugin:window|is_maximized", "plugin:window|is_minimizable",
    "plugin:window|is_minimized", "plugin:window|is_resizable", "plugin:window|is_visible",
    "plugin:window|toggle_maximize",
    // web views
    "plugin:webview|get_all_webviews", "plugin:webview|webview_position", "plugin:webview|webview_size",
    "plugin:webview|internal_toggle_devtools",
    // app information
    "plugin:app|name", "plugin:app|version", "plugin:app|identifier", "plugin:app|bundle_type",
    "plugin:app|platform_version", "plugin:app|supports_multiple_windows", "plugin:app|register_listener",
    "plugin:app|remove_listener",
    // resources
    "plugin:resources|close",
};

// Each command belongs in just one of the three lists: the loops in generate_context assign the
// window list instead of adding to it, so a later list would replace an earlier grant.
constexpr const char* kMainOnly[] = {
    "plugin:window|show", "plugin:window|hide", "plugin:window|set_focus", "plugin:window|set_size",
    "plugin:window|set_position", "plugin:window|maximize", "plugin:window|unmaximize",
    "plugin:window|unminimize",
    "plugin:sql|load", "plugin:sql|execute", "plugin:sql|select", "plugin:sql|close",
    "plugin:notification|is_permission_granted", "plugin:notification|request_permission",
    "plugin:notification|notify", "plugin:notification|show", "plugin:notification|get_pending",
    "plugin:notification|get_active", "plugin:notification|register_action_types",
    "plugin:notification|register_listener", "plugin:notification|remove_active", "plugin:notification|cancel",
    "plugin:global-shortcut|register", "plugin:global-shortcut|unregister",
    "plugin:global-shortcut|unregister_all", "plugin:global-shortcut|is_registered",
    "plugin:updater|check", "plugin:updater|download", "plugin:updater|install",
    "plugin:updater|download_and_install",
    "plugin:process|restart",
    "plugin:dialog|save",
    "plugin:fs|write_text_file",
    "plugin:webview|load_deferred",
};

constexpr const char* kPanelOnly[] = {"plugin:window|start_dragging"};

}  // namespace

Result<platform::AppContext> generate_context(const platform::AssetTable& assets) {
  platform::AppContext ctx;
  auto& cfg = ctx.config;

  cfg.package.product_name = kProductName;
  cfg.package.version_text = kVersion;
  cfg.package.identifier = kIdentifier;
  cfg.windows = {main_window(), panel_window()};
  cfg.csp = production_policy();
  cfg.csp_development = development_policy();
  cfg.dev_url = "http://localhost:1420";
  cfg.frontend_dist = "../web/dist";
  cfg.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                      "icons/icon.ico"};
  // use_test_update_feed overwrites "endpoints" and "pubkey" by these exact keys, and "endpoints"
  // is a list even with one address.
  cfg.plugins = {{"updater",
                  {{"endpoints", {YX_UPDATE_ENDPOINT}},
                   {"pubkey", kUpdatePublicKey},
                   {"windows", {{"installMode", "passive"}}}}}};

  auto version = platform::SemVer::parse(kVersion);
  if (!version) return fail("the package version is not a semantic version");
  // This copy is taken before the parsed version is stored, so the version has to be set on both
  // ctx.package and cfg.package.
  ctx.package = cfg.package;
  ctx.package.version = *version;
  cfg.package.version = *version;

  auto& grants = cfg.command_grants;
  for (const char* c : kBothWindows) grants[c] = {"main", "panel"};
  for (const char* c : kMainOnly) grants[c] = {"main"};
  for (const char* c : kPanelOnly) grants[c] = {"panel"};

  ctx.window_icon_rgba = assets.window_icon_rgba;
  ctx.assets = &assets;
  ctx.page_api_scripts = page_api_scripts();
  return ctx;
}

}  // namespace yx::config
