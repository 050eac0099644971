// Our web-view application framework: builds the application from plug-in services, a setup step
// and a command handler; creates the configured windows with their web views; serves the embedded
// pages; carries commands and events between the pages and native code; runs the GTK event loop.
//
// Everything here runs on the UI thread unless a function says otherwise.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/app_handle.h"
#include "platform/command_registry.h"
#include "platform/config.h"
#include "platform/plugin.h"
#include "platform/tray.h"
#include "platform/window_placement.h"

namespace yx::platform {

// A window event delivered to the handlers registered on a window.
enum class WindowEventKind { CloseRequested, Focused, Blurred, Moved, Resized, ScaleChanged, Destroyed };

class WindowEvent {
 public:
  explicit WindowEvent(WindowEventKind k) : kind(k) {}
  WindowEventKind kind;
  // Set by a CloseRequested handler to keep the window.
  void prevent_close() { close_prevented_ = true; }
  bool close_prevented() const { return close_prevented_; }

 private:
  bool close_prevented_ = false;
};

class Application;
using SetupFn = std::function<Status(Application&)>;
// Registers the program's own commands.
using ProgramCommands = std::function<void(CommandRegistry&)>;

class Builder {
 public:
  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& setup(SetupFn fn);
  Builder& commands(ProgramCommands commands);

  // For test-only executables, never the shipped program. `trust_certificate_for_host` makes the
  // web views accept the certificate in the PEM file `pem_path` (and only it) for `host`, so the
  // pages can reach a loopback stand-in with a throwaway certificate; every other TLS error still
  // fails. `service_origin` ("https://<host>[:<port>]") is handed to the pages in the bridge's
  // metadata, in place of the built-in service addresses. `build` fails when the file cannot be
  // read as a certificate or the origin is not of that form.
  Builder& trust_certificate_for_host(std::string pem_path, std::string host);
  Builder& service_origin(std::string origin);

  // Builds the application: initialises the plug-in services in registration order, then
  // registers every command (the platform's, the services', the program's) and grants them
  // (grant_commands). Fails with the plug-in's name and cause when one cannot initialise, or with
  // the grant check's text.
  Result<std::unique_ptr<Application>> build(AppContext context) &&;

  // The command table `build` would make, checked against `config` as `build` checks it; needs no
  // display and initialises nothing.
  Status check_commands(const AppConfig& config) const;

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
  SetupFn setup_;
  ProgramCommands commands_;
  std::string trusted_cert_path_;
  std::string trusted_cert_host_;
  std::string service_origin_;
};

class Application final : public AppHandle {
 public:
  ~Application() override;

  // Enters the event loop on the calling (main) thread: creates the configured windows, runs the
  // setup step, then dispatches events until the process exits. Never returns. A failing setup
  // step ends the process with exit code 101 ("Failed to setup app: ...").
  [[noreturn]] void run();

  // Ends the process with `code` at once: no destructors, no clean-up of the program's own.
  [[noreturn]] void exit(int code);

  const AppContext& context() const;

  // --- windows ---
  bool has_window(std::string_view label) const;
  Status show_window(std::string_view label);
  Status unminimize_window(std::string_view label);
  Status focus_window(std::string_view label);
  // Registers a handler for this window's events.
  void on_window_event(std::string_view label, std::function<void(WindowEvent&)> handler);
  // The label of the window showing `view` (a WebKitWebView*), empty when none.
  std::string window_label_of(void* web_view) const;
  // Shows the window once its page has committed its first load (at once when it has), before any
  // of the page's scripts ran: the window is on the screen while the page still starts.
  void show_window_at_first_commit(std::string_view label);

  // --- placement, in physical pixels (window_placement.h) ---
  // Every monitor's whole rectangle (not its work area), in the window system's order; the
  // primary monitor alone when none is listed; empty without either.
  std::vector<ScreenRect> monitors() const;
  // The window's frame around its outer position and inner size, and its smallest inner size. The
  // margins are zero when the window is missing or not yet laid out, and for a frame the window
  // manager draws (unknown before the window is shown).
  WindowFrame window_frame(std::string_view label) const;
  Status maximize_window(std::string_view label);
  // Sets the inner size, then the outer position (as the window commands set_size and
  // set_position do). Fails with "window not found".
  Status place_window(std::string_view label, const ScreenRect& outer_position_and_inner_size);

  // --- tray ---
  Status add_tray(TrayIcon tray);

  // --- events ---
  // Emits to the listeners of one window. Any thread.
  void emit_to(std::string_view label, std::string_view event, std::string payload_json);

  // Sends one message (a JSON value) to a page's callback, such as a channel the page passed in a
  // command. `page` is the CommandRequest's: a page reloaded since then gets nothing. Any thread;
  // delivered in call order.
  void call_page(std::string_view label, std::uint64_t page, std::uint32_t callback, std::string payload_json);

  // --- AppHandle ---
  Result<std::filesystem::path> app_config_dir() const override;
  Result<std::filesystem::path> app_data_dir() const override;
  os::NativeWindow* native_window(std::string_view label) const override;
  Status hide_window(std::string_view label) override;
  void emit_all(std::string_view event, std::string payload_json) override;
  bool post_to_ui(std::function<void()> task) override;
  DatabaseFiles* database_files() const override;

  // --- services ---
  // Made known by the SQL service while it initialises; lives until the process ends.
  void provide_database_files(DatabaseFiles& files);

  struct Impl;

 private:
  friend class Builder;
  Application();
  std::unique_ptr<Impl> impl_;
};

}  // namespace yx::platform
