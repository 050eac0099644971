// Internal state of the application, shared by the platform's own source files.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/command_registry.h"
#include "platform/window_host.h"
#include "platform/worker_pool.h"

namespace yx::platform {

struct Application::Impl {
  Application* self = nullptr;
  AppContext ctx;
  std::vector<std::unique_ptr<Plugin>> plugins;
  SetupFn setup;
  CommandRegistry commands;        // filled while the application is built, read-only afterwards
  PermissionAuthority authority;   // the grants of `commands`
  WorkerPool* pool = nullptr;      // the asynchronous commands' pool; lives until the process ends
  DatabaseFiles* database_files = nullptr;  // the SQL service's, once it is initialised
  WebKitWebContext* web_context = nullptr;
  std::vector<std::unique_ptr<WindowHost>> windows;  // in configuration order
  std::uint64_t next_event_id = 1;
  bool automation = false;
  bool deferred_fallback_armed = false;
  // Test-only executables: a certificate the web views accept for one host, and the origin the
  // pages use in place of the built-in service addresses. Empty in the shipped program.
  std::string trusted_cert_path;
  std::string trusted_cert_host;
  std::string service_origin;
  std::vector<TrayIcon> trays;
  // The invoke key the page API puts in every request (bridge_message.h): random, made once per
  // process before the first window, known only to the injected script and the bridge.
  std::string invoke_key;

  WindowHost* find(std::string_view label) const {
    for (const auto& w : windows)
      if (w->config.label == label && w->window) return w.get();
    return nullptr;
  }

  // windows.cpp
  void create_windows();
  // Starts the window's page load unless it was started before.
  void load_page(WindowHost& host);
  // Starts the loads of the pages held back at start-up (`WindowConfig::defer_page`).
  void load_deferred_pages();
  // monitors.cpp: sends "yx://monitors-changed" to every page when the screens or the work area change.
  void watch_monitors();
  // bridge.cpp
  void handle_request(CommandRequest request);
  static std::string new_invoke_key();
  // events.cpp
  void deliver_event(WindowHost& host, std::string_view event, const std::string& payload_json);
  void emit_everywhere(std::string event, std::string payload_json);
  void emit_window(std::string label, std::string event, std::string payload_json);
  void call_page(std::string label, std::uint64_t page, std::uint32_t callback, std::string payload_json);
  void window_event(WindowHost& host, WindowEventKind kind);
};

// window_placement.cpp: a monitor's whole rectangle in physical pixels, and physical pixels as GTK's
// logical ones (divided by the scale factor, rounded half away from zero).
ScreenRect monitor_rect(GdkMonitor* monitor);
int to_logical(double physical, int scale);

// core_commands.cpp, window_commands.cpp: the platform's own page commands ("plugin:event|emit",
// "plugin:window|show", ...), answered from `impl`'s windows.
void register_core_commands(CommandRegistry& commands, Application::Impl& impl);
void register_window_commands(CommandRegistry& commands, Application::Impl& impl);

}  // namespace yx::platform
