// The application configuration the platform is built from: package information, the windows to
// create, the pages' content-security policy, plug-in settings and the grants of the platform's
// commands; and the permission authority built from those grants and the program's own.
// Everything here is fixed at build time (config/) and read-only once built.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/asset_table.h"

namespace yx::platform {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  // Parses "MAJOR.MINOR.PATCH". nullopt when the text is not of that form.
  static std::optional<SemVer> parse(std::string_view text);
  // Major, then minor, then patch.
  auto operator<=>(const SemVer&) const = default;
};

struct PackageInfo {
  std::string product_name;  // also the main window's title and the autostart entry's name
  SemVer version;
  std::string version_text;
  std::string identifier;    // reverse-domain; names the per-user folder and the single-instance lock
};

// One window created at start-up. Sizes are logical pixels of the inner area.
struct WindowConfig {
  std::string label;
  std::string page;  // asset key of the page, e.g. "/index.html"
  std::string title;
  bool create = true;
  bool visible = false;
  // The page loads after the first window's page asked for the held-back pages (after its first
  // paint) or when this window is first shown, not at start-up: the pages share one web process.
  bool defer_page = false;
  int width = 800, height = 600;
  std::optional<int> min_width, min_height, max_width, max_height;
  bool center = false;
  bool resizable = true;
  bool maximizable = true, minimizable = true, closable = true;
  bool decorations = true;
  bool transparent = false;
  bool shadow = true;
  bool always_on_top = false, always_on_bottom = false;
  bool skip_taskbar = false;
  bool focus = true;      // takes the keyboard focus when first shown
  bool focusable = true;  // can take the keyboard focus at all
  bool maximized = false, fullscreen = false;
  bool drag_drop_enabled = false;  // the platform's own file drop handling
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false, incognito = false;
};

struct CspDirective {
  std::string name;
  std::vector<std::string> sources;
};

// "name source source; name source" in directive order.
std::string csp_text(const std::vector<CspDirective>& directives);

// Answers whether a window may call a command. Commands are the program's own ("backup_database")
// and the platform's and plug-in services' ("plugin:sql|execute"). Only the program's own pages can
// be granted anything. Built at start-up by grant_commands (platform/command_registry.h).
class PermissionAuthority {
 public:
  PermissionAuthority() = default;
  explicit PermissionAuthority(std::map<std::string, std::vector<std::string>, std::less<>> grants)
      : grants_(std::move(grants)) {}

  bool allows(std::string_view command, std::string_view window_label, bool local_page) const;

  // Every command with at least one grant, and the windows granted it (for tests and diagnostics).
  const std::map<std::string, std::vector<std::string>, std::less<>>& grants() const { return grants_; }

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> grants_;
};

struct AppConfig {
  PackageInfo package;
  std::vector<WindowConfig> windows;
  std::vector<CspDirective> csp;              // production policy
  std::vector<CspDirective> csp_development;  // only while pages come from the dev server
  std::string dev_url;                        // the development server
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
  nlohmann::json plugins;                     // per-plug-in settings; only "updater" has any
  // The windows granted each of the platform's and plug-in services' commands (the program's own
  // commands carry their grants in their registry entries).
  std::map<std::string, std::vector<std::string>, std::less<>> command_grants;
};

// What the configuration builder hands to start-up: the configuration and everything derived from
// it, plus the asset table and the scripts every page gets before its own.
struct AppContext {
  AppConfig config;
  PackageInfo package;
  const unsigned char* window_icon_rgba = nullptr;  // 32 x 32 RGBA
  const AssetTable* assets = nullptr;
  std::vector<std::string> page_api_scripts;  // injected into every page, in this order
};

}  // namespace yx::platform
