// Internal state of the application, shared by the platform's own source files.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/window_host.h"

namespace yx::platform {

struct Application::Impl {
  Application* self = nullptr;
  AppContext ctx;
  std::vector<std::unique_ptr<Plugin>> plugins;
  SetupFn setup;
  CommandHandler handler;
  WebKitWebContext* web_context = nullptr;
  std::vector<std::unique_ptr<WindowHost>> windows;  // in configuration order
  std::uint64_t next_event_id = 1;
  bool automation = false;
  // Test-only executables: a certificate the web views accept for one host, and the origin the
  // pages use in place of the built-in service addresses. Empty in the shipped program.
  std::string trusted_cert_path;
  std::string trusted_cert_host;
  std::string service_origin;
  std::vector<TrayIcon> trays;

  WindowHost* find(std::string_view label) const {
    for (const auto& w : windows)
      if (w->config.label == label && w->window) return w.get();
    return nullptr;
  }

  // windows.cpp
  void create_windows();
  // bridge.cpp
  void handle_request(CommandRequest request);
  bool handle_core_command(std::string_view service, std::string_view command, CommandRequest& request);
  // events.cpp
  void deliver_event(WindowHost& host, std::string_view event, const std::string& payload_json);
  void emit_everywhere(std::string event, std::string payload_json);
  void emit_window(std::string label, std::string event, std::string payload_json);
  void window_event(WindowHost& host, WindowEventKind kind);
};

// Answers a request with a JSON value or a failure.
void answer(CommandRequest& request, const Result<std::string>& json_or_failure);

}  // namespace yx::platform
