#include "config/app_config.h"

#include <stdexcept>

#include "config/page_api_scripts.h"

namespace yx::config {

using platform::CspDirective;
using platform::WindowConfig;

namespace {

constexpr const char* kProductName = "Yoxel";
constexpr const char* kVersion = "0.8.0";
constexpr const char* kIdentifier = "app.yoxel.vorlane";

#ifndef YX_UPDATE_ENDPOINT
#define YX_UPDATE_ENDPOINT "https://updates.yoxel.app/updates/latest.json"
#endif

// Public half of the update-signing key pair (the base64 of its minisign public-key file). The
// private half is held by whoever signs releases and never enters the program.
constexpr const char* kUpdatePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IEZEREFDRTEwOERENjM3NjUKUldSbE45YU5FTTdhL2VX"
    "VFRJNjNGcUFjSUprU2JWVEo4Y1NqK0duLy9Pc1hHWmxDeWU3YzdFc1AK";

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
  return w;
}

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

// Which window may call which of the program's own commands. Commands with no window are known to
// the dispatcher but refused to every page.
struct CommandGrant {
  const char* command;
  const char* window;  // nullptr: no window
};

constexpr CommandGrant kCommandGrants[] = {
    {"apply_wallpaper_overlay", "main"},
    {"autostart_disable", "main"},
    {"autostart_enable", "main"},
    {"autostart_is_enabled", "main"},
    {"backup_database", "main"},
    {"backup_database_labeled", "main"},
    {"dictation_available", "panel"},
    {"dictation_cancel", "panel"},
    {"dictation_install_model", "panel"},
    {"dictation_level", "panel"},
    {"dictation_models", "panel"},
    {"dictation_start", "panel"},
    {"dictation_stop", "panel"},
    {"get_api_key", "main"},
    {"get_current_wallpaper", nullptr},
    {"greet", nullptr},
    {"panel_button_down", "panel"},
    {"panel_claim", "panel"},
    {"panel_glance", "panel"},
    {"panel_hide", "panel"},
    {"panel_place", "panel"},
    {"panel_place_stop", "panel"},
    {"panel_place_tween", "panel"},
    {"panel_release", nullptr},
    {"panel_should_show", "main"},
    {"panel_work_area", "panel"},
    {"restore_original_wallpaper", "main"},
    {"save_wallpaper_png", "main"},
    {"set_api_key", "main"},
    {"set_titlebar_colors", "main"},
};

// The plug-in services' page commands, by who may call them.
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
};

constexpr const char* kPanelOnly[] = {"plugin:window|start_dragging"};

std::string hyphenated(std::string_view command) {
  std::string s(command);
  for (char& c : s)
    if (c == '_') c = '-';
  return s;
}

}  // namespace

const std::vector<std::string>& program_commands() {
  static const std::vector<std::string> commands = [] {
    std::vector<std::string> v;
    for (const auto& g : kCommandGrants) v.emplace_back(g.command);
    return v;
  }();
  return commands;
}

platform::AppContext generate_context(const platform::AssetTable& assets) {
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
  cfg.plugins = {{"updater",
                  {{"endpoints", {YX_UPDATE_ENDPOINT}},
                   {"pubkey", kUpdatePublicKey},
                   {"windows", {{"installMode", "passive"}}}}}};

  auto version = platform::SemVer::parse(kVersion);
  if (!version) throw std::runtime_error("the package version is not a semantic version");
  ctx.package = cfg.package;
  ctx.package.version = *version;
  cfg.package.version = *version;

  std::map<std::string, std::vector<std::string>, std::less<>> grants;
  for (const auto& g : kCommandGrants) {
    ctx.permissions.push_back({"allow-" + hyphenated(g.command), g.command, true});
    ctx.permissions.push_back({"deny-" + hyphenated(g.command), g.command, false});
    if (g.window) grants[g.command].push_back(g.window);
  }
  for (const char* c : kBothWindows) {
    grants[c].push_back("main");
    grants[c].push_back("panel");
  }
  for (const char* c : kMainOnly) grants[c].push_back("main");
  for (const char* c : kPanelOnly) grants[c].push_back("panel");
  ctx.authority = platform::PermissionAuthority(std::move(grants));

  ctx.window_icon_rgba = assets.window_icon_rgba;
  ctx.assets = &assets;
  ctx.page_api_scripts = page_api_scripts();
  return ctx;
}

}  // namespace yx::config
