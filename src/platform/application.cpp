/*
 * Assembles the application and runs it. The builder collects services, a setup step and commands;
 * build then starts GTK, initialises the services, registers and grants the commands and makes the
 * web context that answers page requests from the embedded assets. After that, run creates the
 * windows, notifies the services, calls the setup step and gives the thread to GTK's loop until
 * exit ends the process. The window methods find their window by label in the shared Impl, so they
 * have something to act on only once run has created the windows.
 */
#include "platform/application.h"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

#include "platform/application_impl.h"
#include "platform/asset_server.h"
#include "platform/paths.h"
#include "platform/startup_marks.h"
#include "platform/ui_queue.h"

namespace yx::platform {

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::setup(SetupFn fn) {
  setup_ = std::move(fn);
  return *this;
}

Builder& Builder::commands(ProgramCommands commands) {
  commands_ = std::move(commands);
  return *this;
}

// Only stores the two values. The file is first read in build, once a web context exists to
// receive the certificate, so a bad path shows up there and not here.
Builder& Builder::trust_certificate_for_host(std::string pem_path, std::string host) {
  trusted_cert_path_ = std::move(pem_path);
  trusted_cert_host_ = std::move(host);
  return *this;
}

Builder& Builder::service_origin(std::string origin) {
  service_origin_ = std::move(origin);
  return *this;
}

namespace {

// Every command of the application: the platform's own, the services' in registration order, then
// the program's.
void register_all_commands(const std::vector<std::unique_ptr<Plugin>>& plugins, const ProgramCommands& program,
                           CommandRegistry& commands, Application::Impl& impl) {
  register_core_commands(commands, impl);
  register_window_commands(commands, impl);
  for (const auto& plugin : plugins) plugin->register_commands(commands);
  if (program) program(commands);
}

// Serves every request of the program's web views from the embedded asset table.
void serve_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  mark_startup(StartupMark::first_scheme_request);
  auto* impl = static_cast<Application::Impl*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto response = serve_asset(*impl->ctx.assets, path ? path : "/", impl->ctx.config.csp);
  // An unknown path ends the request with an error, so the page sees a failed load and not an
  // empty document. WebKit takes its own copy of the error, which is why it is freed here.
  if (!response) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The body moves to the heap and the GBytes points straight into its buffer without a copy.
  // WebKit may read the stream after this function has returned, so the string is deleted by the
  // free function when the last reference to the bytes goes.
  auto* body = new std::string(std::move(response->body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* r = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(r, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(r, response->content_type.c_str());
  // The headers replace all others, the content type included: set it again so scripts see it.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", response->content_type.c_str());
  // An asset without a policy gets no header at all, not an empty one.
  if (!response->csp.empty()) soup_message_headers_append(headers, "Content-Security-Policy", response->csp.c_str());
  webkit_uri_scheme_response_set_http_headers(r, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, r);
  // Drops this function's own references; the request, the response and the stream keep what they
  // still need.
  g_object_unref(r);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Answers WebKit's question which view an automation session should drive: the one in the window
// labelled "main", or none when that window does not exist.
WebKitWebView* automation_view(WebKitAutomationSession*, gpointer data) {
  auto* impl = static_cast<Application::Impl*>(data);
  auto* host = impl->find("main");
  return host ? host->view : nullptr;
}

void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "yoxel");
  const SemVer& version = static_cast<Application::Impl*>(data)->ctx.package.version;
  webkit_application_info_set_version(info, static_cast<guint64>(version.major), static_cast<guint64>(version.minor),
                                      static_cast<guint64>(version.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // Connected as soon as the session starts, because the session asks for its view through this
  // signal.
  g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), data);
}

// An origin the pages may be handed: "https://" and a host of letters, digits, dots, hyphens,
// brackets and colons (an IPv6 literal, a port). It lands inside a script's string literal, so
// nothing else may pass.
bool is_plain_https_origin(std::string_view origin) {
  constexpr std::string_view scheme = "https://";
  if (!origin.starts_with(scheme) || origin.size() == scheme.size()) return false;
  for (char c : origin.substr(scheme.size())) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
              c == '[' || c == ']' || c == ':';
    if (!ok) return false;
  }
  return true;
}

// Ties one certificate to one host in this context. The context holds its own reference, so the
// local one is released after the call. GLib's message is copied before the error that owns it is
// freed.
Status trust_certificate(WebKitWebContext* ctx, const std::string& pem_path, const std::string& host) {
  GError* error = nullptr;
  GTlsCertificate* certificate = g_tls_certificate_new_from_file(pem_path.c_str(), &error);
  if (!certificate) {
    std::string text = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return fail("could not read the certificate to trust: " + text);
  }
  webkit_web_context_allow_tls_certificate_for_host(ctx, certificate, host.c_str());
  g_object_unref(certificate);
  return {};
}

WebKitWebContext* make_web_context(Application::Impl& impl) {
  // A failed lookup leaves both strings empty, and they reach WebKit as null properties. The
  // strings must be named variables, since their c_str pointers are used in the later call.
  auto folders = web_view_dirs(impl.ctx.package.identifier);
  const std::string data_dir = folders ? folders->data.string() : std::string();
  const std::string cache_dir = folders ? folders->cache.string() : std::string();
  // Without a per-user folder WebKit keeps its data in its own default places.
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.empty() ? nullptr : data_dir.c_str(), "base-cache-directory",
      cache_dir.empty() ? nullptr : cache_dir.c_str(), nullptr);
  WebKitWebContext* ctx = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // The document viewer model: WebKit's memory cache off. The browser model (the memory cache on,
  // so the pages' shared script would be fetched once) measured no faster at start-up here and no
  // smaller (make bench, alternated launches).
  webkit_web_context_set_cache_model(ctx, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The handler gets impl as a raw pointer with no destroy callback, so impl has to stay alive for
  // as long as this context serves requests. The automation signal below relies on the same rule.
  webkit_web_context_register_uri_scheme(ctx, "yoxel", serve_scheme_request, &impl, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(ctx);
  // Treats the pages as a secure origin, so that features limited to secure contexts work and
  // loading from this scheme does not count as mixed content. The CORS registration lets
  // cross-origin requests to the scheme be made.
  webkit_security_manager_register_uri_scheme_as_secure(security, "yoxel");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "yoxel");
  if (impl.automation) {
    webkit_web_context_set_automation_allowed(ctx, TRUE);
    g_signal_connect(ctx, "automation-started", G_CALLBACK(automation_started), &impl);
  }
  return ctx;
}

}  // namespace

// Consumes the builder: the services, the setup step and the strings are moved out, so a builder
// can be built from once. Each failure returns early and destroys the half-built application, so
// the steps after it do not run.
Result<std::unique_ptr<Application>> Builder::build(AppContext context) && {
  std::unique_ptr<Application> app(new Application);
  auto& impl = *app->impl_;
  impl.ctx = std::move(context);
  impl.plugins = std::move(plugins_);
  impl.setup = std::move(setup_);
  impl.trusted_cert_path = std::move(trusted_cert_path_);
  impl.trusted_cert_host = std::move(trusted_cert_host_);
  impl.service_origin = std::move(service_origin_);
  // Checked before GTK starts, so a malformed origin is reported even without a display. An empty
  // origin means none was set and is accepted.
  if (!impl.service_origin.empty() && !is_plain_https_origin(impl.service_origin))
    return fail("the service origin is not a plain https origin: " + impl.service_origin);
  // WebKit automation is for the end-to-end tests only, never a user-facing option.
  const char* automation = g_getenv("YX_TEST_AUTOMATION");
  // Only the exact value "1" turns automation on; "true" or an unset variable leaves it off. It
  // has to be settled before make_web_context, which reads it.
  impl.automation = automation && std::string_view(automation) == "1";
  if (impl.automation) print_startup_marks();

  // Unlike gtk_init, this variant returns false when no display opens, so the caller gets an error
  // and the process is not ended by GTK.
  if (!gtk_init_check(nullptr, nullptr)) return fail("failed to initialise GTK: no display could be opened");
  // Before any service or the web view writes a file there. A folder that cannot be made private
  // does not stop the program: its files are then where they would have been before.
  if (auto prepared = prepare_user_dirs(impl.ctx.package.identifier); !prepared)
    std::fprintf(stderr, "the per-user folders could not be made private: %s\n", prepared.error().c_str());
  // Services initialise in registration order, so a later one can rely on what an earlier one
  // provided to the application.
  for (auto& plugin : impl.plugins) {
    auto status = plugin->initialize(*app);
    if (!status) return fail("plugin " + std::string(plugin->name()) + " failed to initialize: " + status.error());
  }
  register_all_commands(impl.plugins, commands_, impl.commands, impl);
  // Granting comes after all registrations, because the check needs the complete command table.
  auto authority = grant_commands(impl.commands, impl.ctx.config);
  if (!authority) return std::move(authority).take_failure();
  impl.authority = std::move(*authority);
  impl.pool = new WorkerPool;  // lives until the process ends, like its threads
  impl.web_context = make_web_context(impl);
  mark_startup(StartupMark::web_context_ready);
  if (!impl.trusted_cert_path.empty()) {
    auto trusted = trust_certificate(impl.web_context, impl.trusted_cert_path, impl.trusted_cert_host);
    if (!trusted) return fail(trusted.error());
  }
  return app;
}

// Shares register_all_commands with build, so both check the same table. The services are not
// initialised here, so their register_commands must work without a preceding initialize.
Status Builder::check_commands(const AppConfig& config) const {
  Application::Impl impl;  // no windows: the handlers registered here are never called
  CommandRegistry commands;
  register_all_commands(plugins_, commands_, commands, impl);
  auto authority = grant_commands(commands, config);
  if (!authority) return std::move(authority).take_failure();
  return {};
}

Application::Application() : impl_(std::make_unique<Impl>()) { impl_->self = this; }
Application::~Application() = default;

const AppContext& Application::context() const { return impl_->ctx; }

void Application::run() {
  // The windows come first because the services' windows_created and the setup step may look them
  // up by label, for instance to attach event handlers.
  impl_->create_windows();
  impl_->watch_monitors();
  for (auto& plugin : impl_->plugins) plugin->windows_created(*this);
  if (impl_->setup) {
    auto status = impl_->setup(*this);
    if (!status) {
      // The process ends here without destructors. _exit does not flush stdio, hence the explicit
      // flush of the message.
      std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n", status.error().c_str());
      std::fflush(stderr);
      ::_exit(101);
    }
  }
  gtk_main();
  // This is the member function, not the C library's exit. It is reached when something quits the
  // GTK loop, and it keeps run from ever returning.
  exit(0);
}

void Application::exit(int code) {
  // The UI queue is closed before anything else, while other threads may still be posting to it.
  // The two flushes are needed because _exit discards buffered output.
  close_ui_queue();
  std::fflush(stdout);
  std::fflush(stderr);
  // Worker, animation and capture threads may still run: end the process without running any
  // destructor under them.
  ::_exit(code);
}

bool Application::has_window(std::string_view label) const { return impl_->find(label) != nullptr; }

Status Application::show_window(std::string_view label) {
  auto* host = impl_->find(label);
  if (!host) return fail("window not found");
  gtk_widget_show(GTK_WIDGET(host->window));
  return {};
}

Status Application::unminimize_window(std::string_view label) {
  auto* host = impl_->find(label);
  if (!host) return fail("window not found");
  gtk_window_deiconify(host->window);
  return {};
}

Status Application::focus_window(std::string_view label) {
  auto* host = impl_->find(label);
  if (!host) return fail("window not found");
  // No event timestamp is at hand, so the current time is passed. A window manager that prevents
  // focus stealing may then only mark the window as wanting attention.
  gtk_window_present_with_time(host->window, GDK_CURRENT_TIME);
  return {};
}

Status Application::hide_window(std::string_view label) {
  auto* host = impl_->find(label);
  if (!host) return fail("window not found");
  gtk_widget_hide(GTK_WIDGET(host->window));
  return {};
}

void Application::on_window_event(std::string_view label, std::function<void(WindowEvent&)> handler) {
  // An unknown label drops the handler without a report, so handlers must be registered after the
  // windows exist, such as from the setup step. Several handlers can be added to one window.
  if (auto* host = impl_->find(label)) host->handlers.push_back(std::move(handler));
}

std::string Application::window_label_of(void* web_view) const {
  // Compares the view by address only, so the pointer is not dereferenced and any value may be
  // passed. Entries whose window pointer is null are skipped.
  for (const auto& w : impl_->windows)
    if (w->view == web_view && w->window) return w->config.label;
  return {};
}

os::NativeWindow* Application::native_window(std::string_view label) const {
  auto* host = impl_->find(label);
  // The handle is the GtkWindow pointer under an opaque type, so code that receives it must cast
  // it back to GtkWindow before use. No reference is added.
  return host ? reinterpret_cast<os::NativeWindow*>(host->window) : nullptr;
}

Result<std::filesystem::path> Application::app_config_dir() const {
  return user_app_dir(impl_->ctx.package.identifier);
}

Result<std::filesystem::path> Application::app_data_dir() const {
  return user_app_dir(impl_->ctx.package.identifier);
}

void Application::emit_all(std::string_view event, std::string payload_json) {
  // The event name is copied into a string here, so the caller's buffer need not outlive this
  // call.
  impl_->emit_everywhere(std::string(event), std::move(payload_json));
}

void Application::emit_to(std::string_view label, std::string_view event, std::string payload_json) {
  impl_->emit_window(std::string(label), std::string(event), std::move(payload_json));
}

void Application::call_page(std::string_view label, std::uint64_t page, std::uint32_t callback, std::string payload_json) {
  impl_->call_page(std::string(label), page, callback, std::move(payload_json));
}

bool Application::post_to_ui(std::function<void()> task) { return post_to_ui_thread(std::move(task)); }

DatabaseFiles* Application::database_files() const { return impl_->database_files; }

// Keeps the address only and takes no ownership; a second call replaces the first.
void Application::provide_database_files(DatabaseFiles& files) { impl_->database_files = &files; }

}  // namespace yx::platform
