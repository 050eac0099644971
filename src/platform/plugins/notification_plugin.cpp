#include "platform/plugins/notification_plugin.h"

#include <gio/gio.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "platform/service_args.h"

namespace yx::platform {

namespace {

constexpr const char* kBusName = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kAppName = "Yoxel";
// How long a call may wait for the server. A server that never answers must not keep the
// page's promise open for GDBus's 25 s default.
constexpr int kCallTimeoutMs = 5000;
// -1: the server's own default display time.
constexpr gint32 kDefaultExpiry = -1;

struct Notification {
  std::string title;
  std::string body;
  std::string icon;
  std::shared_ptr<Responder> responder;
  GDBusConnection* bus = nullptr;  // held from the bus's arrival to the Notify call
};

// Background failures are reported without the notification's text: titles and bodies are the
// user's own task titles.
void report_failure(const char* stage, GError* error) {
  std::fprintf(stderr, "notification: %s: %s\n", stage, error ? error->message : "unknown error");
}

void on_notify_done(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Notification> n(static_cast<Notification*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply) g_variant_unref(reply);
  if (error) {
    report_failure("not shown", error);
    g_error_free(error);
  }
  n->responder->resolve("null");
}

// Whether the server's capabilities (GetCapabilities' answer, or null when it gave none) leave the
// body plain text: only a server that says it has no "body-markup" does. One that could not say is
// taken to read markup, so a title's "<" or "&" is never taken for it.
bool body_is_plain_text(GVariant* capabilities) {
  if (!capabilities) return false;
  GVariantIter* iter = nullptr;
  g_variant_get(capabilities, "(as)", &iter);
  bool markup = false;
  const gchar* capability = nullptr;
  while (g_variant_iter_loop(iter, "&s", &capability)) markup = markup || std::string_view(capability) == "body-markup";
  g_variant_iter_free(iter);
  return !markup;
}

void on_capabilities(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Notification> n(static_cast<Notification*>(data));
  GVariant* capabilities = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  // The body is the user's text (task titles, possibly synced from elsewhere): where the server reads
  // markup, it must show as written and never become a link, a picture or a broken message.
  if (!body_is_plain_text(capabilities)) n->body = escape_body_markup(n->body);
  if (capabilities) g_variant_unref(capabilities);
  GDBusConnection* bus = std::exchange(n->bus, nullptr);
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  GVariant* args = g_variant_new("(susssasa{sv}i)", kAppName, 0u, n->icon.c_str(), n->title.c_str(), n->body.c_str(),
                                 &actions, &hints, kDefaultExpiry);
  Notification* raw = n.release();
  g_dbus_connection_call(bus, kBusName, kObjectPath, kInterface, "Notify", args, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, on_notify_done, raw);
  g_object_unref(bus);
}

void on_bus_ready(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Notification> n(static_cast<Notification*>(data));
  GError* error = nullptr;
  n->bus = g_bus_get_finish(result, &error);
  if (!n->bus) {
    report_failure("no session bus", error);
    if (error) g_error_free(error);
    n->responder->resolve("null");
    return;
  }
  GDBusConnection* bus = n->bus;
  g_dbus_connection_call(bus, kBusName, kObjectPath, kInterface, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                         G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, on_capabilities, n.release());
}

std::optional<Reply> notify(CommandCall& call) {
  YX_ARG(options, notification_options(call.args));
  auto* n = new Notification{std::move(options->title), std::move(options->body), std::move(options->icon), call.responder};
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus_ready, n);
  return kAnsweredLater;
}

class NotificationPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "notification"; }

  void register_commands(CommandRegistry& commands) override {
    add(commands, "is_permission_granted", [](CommandCall&) -> std::optional<Reply> { return Reply("true"); });
    add(commands, "request_permission", [](CommandCall&) -> std::optional<Reply> { return Reply("\"granted\""); });
    add(commands, "notify", notify);
    // Granted to the main page, answered once the service has them.
    for (const char* command : {"show", "get_pending", "get_active", "register_action_types", "register_listener",
                                "remove_active", "cancel"})
      commands.reserve(plugin_command(name(), command));
  }

 private:
  void add(CommandRegistry& commands, std::string_view command, CommandHandler handler) {
    commands.add(CommandEntry{plugin_command(name(), command), Runs::ui, std::nullopt, std::move(handler), {}, std::nullopt});
  }
};

}  // namespace

std::string escape_body_markup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::unique_ptr<Plugin> notification_plugin() { return std::make_unique<NotificationPlugin>(); }

}  // namespace yx::platform
