// The floor host: the program's platform with the least on it. One window (the main window's
// settings) whose web view shows a blank page served from the program's scheme; the page shows the
// window and paints. No plug-in services, no database, no tray, no program commands. It starts the
// way the program does (the same renderer choice, start-up marks and automation switch), so that
// the program's figures can be printed beside it.
//
// Its view also has WebKit's reply channel bare: a script message handler "yx-echo" that answers
// every message at once, on the UI thread, with the text "0". `make bench` times the program's
// command round trip beside it (bench/bench_bridge.py).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string_view>

#include "config/app_config.h"
#include "platform/application.h"
#include "platform/startup_marks.h"
#include "platform/web_renderer.h"

namespace {

using namespace yx;

// Only the platform's own commands are registered here: keep their grants, for the one window.
bool is_platform_command(std::string_view name) {
  for (std::string_view prefix : {"plugin:window|", "plugin:event|", "plugin:webview|", "plugin:app|",
                                  "plugin:resources|"})
    if (name.starts_with(prefix)) return true;
  return false;
}

gboolean echo(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "0");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

// The window's web view (its only child) answers "yx-echo" messages.
Status add_echo_channel(platform::Application&) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    GtkWidget* child = GTK_IS_BIN(w->data) ? gtk_bin_get_child(GTK_BIN(w->data)) : nullptr;
    if (!child || !WEBKIT_IS_WEB_VIEW(child)) continue;
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(child));
    g_signal_connect(content, "script-message-with-reply-received::yx-echo", G_CALLBACK(echo), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "yx-echo", nullptr);
  }
  g_list_free(windows);
  return {};
}

int fatal(const std::string& text) {
  std::fprintf(stderr, "yx_floor_host: %s\n", text.c_str());
  return 101;
}

}  // namespace

int main() {
  platform::mark_startup(platform::StartupMark::libraries_loaded);
  platform::use_shared_memory_web_rendering();

  auto context = config::generate_context(platform::embedded_asset_table());
  if (!context) return fatal(context.error());
  auto& cfg = context->config;
  platform::WindowConfig window = cfg.windows.front();  // the main window
  cfg.windows = {window};
  std::map<std::string, std::vector<std::string>, std::less<>> grants;
  for (const auto& [command, windows] : cfg.command_grants)
    if (is_platform_command(command)) grants[command] = {window.label};
  cfg.command_grants = std::move(grants);

  platform::Builder builder;
  builder.setup(add_echo_channel);
  auto app = std::move(builder).build(std::move(*context));
  if (!app) return fatal(app.error());
  (*app).release()->run();
}
