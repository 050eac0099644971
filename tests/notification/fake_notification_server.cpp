/*
 * Answers desktop notification calls from inside the test process. The constructor connects,
 * registers the object and only then requests the bus name, so a client that finds the name finds
 * the object too. GDBus delivers calls to on_method through the main context that was the thread's
 * default at construction, so a test must keep that context running until its call is answered.
 * The destructor takes the object off the bus before closing the connection.
 */
#include "fake_notification_server.h"

#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

// GDBus checks incoming calls against this description and refuses unknown methods or wrong
// argument types itself, so the handler can unpack without checking. A signature changed here must
// change in on_method too.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities">
      <arg type="as" direction="out"/>
    </method>
  </interface>
</node>)";

}  // namespace

FakeNotificationServer::FakeNotificationServer(std::optional<std::vector<std::string>> capabilities)
    : capabilities_(std::move(capabilities)) {
  GError* error = nullptr;
  // A connection of its own, so the plug-in's calls really travel through the bus daemon.
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!address) throw std::runtime_error(error->message);
  // The message bus flag makes GDBus introduce itself to the daemon, which a connection opened by
  // address does not do otherwise.
  bus_ = g_dbus_connection_new_for_address_sync(
      address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  g_free(address);
  if (!bus_) throw std::runtime_error(error->message);
  node_ = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  static const GDBusInterfaceVTable vtable = {&FakeNotificationServer::on_method, nullptr, nullptr, {}};
  // The object is registered with a bare pointer to this, so it must be unregistered before the
  // server dies. An id of 0 means failure.
  registration_ = g_dbus_connection_register_object(bus_, "/org/freedesktop/Notifications", node_->interfaces[0],
                                                    &vtable, this, nullptr, &error);
  if (!registration_) throw std::runtime_error(error->message);
  GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (!reply) throw std::runtime_error(error->message);
  guint32 result = 0;
  g_variant_get(reply, "(u)", &result);
  g_variant_unref(reply);
  // RequestName answers 1 for the primary owner; flag 4 means do not queue, so a name already held
  // fails here at once.
  if (result != 1) throw std::runtime_error("could not own org.freedesktop.Notifications");
}

FakeNotificationServer::~FakeNotificationServer() {
  if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
  if (node_) g_dbus_node_info_unref(node_);
  if (bus_) {
    // Closing the connection gives up the bus name, which the next server in the same test run
    // needs.
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }
}

void FakeNotificationServer::on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                       GVariant* params, GDBusMethodInvocation* invocation, gpointer self_ptr) {
  auto* self = static_cast<FakeNotificationServer*>(self_ptr);
  if (std::string_view(method) == "GetCapabilities") {
    // No list is an error reply; an empty list is a valid answer with no entries.
    if (!self->capabilities_) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", "no capabilities");
      return;
    }
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    for (const auto& capability : *self->capabilities_) g_variant_builder_add(&list, "s", capability.c_str());
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &list));
    return;
  }
  const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
  guint32 replaces = 0;
  gint32 expire = 0;
  // The & strings are borrowed from params, so the record below copies them; the two nullptrs skip
  // actions and hints.
  g_variant_get(params, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, nullptr, nullptr, &expire);
  self->calls.push_back({app, icon, summary, body, expire});
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", self->next_id_++));
}
