// A stand-in for a desktop's tray host, for the end-to-end tests: owns the StatusNotifier watcher's
// name on the session bus and accepts every item that registers, as a desktop's tray does. Runs
// until it is ended (SIGTERM), and so the tray host disappears with it.
#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <cstdlib>

namespace {

// GDBus checks incoming calls against this description before it calls the handlers, so on_method
// can unpack its argument as one string without testing the type.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

// Owns its strings and frees them with g_free. The callbacks use it without a check, so main()
// creates it before the loop starts.
GPtrArray* items = nullptr;

void on_method(GDBusConnection* bus, const gchar* sender, const gchar* path, const gchar* interface, const gchar* method,
               GVariant* params, GDBusMethodInvocation* invocation, gpointer) {
  // A host registration skips this block and just gets the empty reply below.
  if (g_str_equal(method, "RegisterStatusNotifierItem")) {
    const gchar* item = nullptr;
    // `&s` borrows the string from params, so it must be copied to be kept; both branches below do
    // that.
    g_variant_get(params, "(&s)", &item);
    // An item names its object path; the watcher reports it with its sender's bus name.
    gchar* full = item[0] == '/' ? g_strconcat(sender, item, nullptr) : g_strdup(item);
    // The array takes ownership of `full`. For example, sender `:1.42` with item
    // `/StatusNotifierItem` is stored as `:1.42/StatusNotifierItem`, while a bus name is stored as
    // it came.
    g_ptr_array_add(items, full);
    g_dbus_connection_emit_signal(bus, nullptr, path, interface, "StatusNotifierItemRegistered",
                                  g_variant_new("(s)", full), nullptr);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**, gpointer) {
  // Constantly true, so an item that asks for a host first finds one even though none has
  // registered.
  if (g_str_equal(name, "IsStatusNotifierHostRegistered")) return g_variant_new_boolean(TRUE);
  if (g_str_equal(name, "ProtocolVersion")) return g_variant_new_int32(0);
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
  for (guint i = 0; i < items->len; ++i) g_variant_builder_add(&list, "s", g_ptr_array_index(items, i));
  return g_variant_builder_end(&list);
}

// Runs once the bus is connected but before the name is requested, so the object is already there
// when clients see the name.
void on_bus(GDBusConnection* bus, const gchar*, gpointer) {
  GError* error = nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  static const GDBusInterfaceVTable vtable = {on_method, on_property, nullptr, {}};
  if (!node || !g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable, nullptr,
                                                  nullptr, &error)) {
    std::fprintf(stderr, "fake tray host: %s\n", error->message);
    std::_Exit(1);
  }
}

// Also called when there is no bus connection or another process already owns the name, so the
// process ends with status 1 instead of idling.
void on_name_lost(GDBusConnection*, const gchar*, gpointer) {
  std::fprintf(stderr, "fake tray host: could not own org.kde.StatusNotifierWatcher\n");
  std::_Exit(1);
}

}  // namespace

int main() {
  items = g_ptr_array_new_with_free_func(g_free);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // Only starts the request; the callbacks arrive from the main loop.
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, nullptr,
                 on_name_lost, nullptr, nullptr);
  // GLib delivers the signal through the main loop and not inside a signal handler, so quitting
  // the loop here is allowed.
  g_unix_signal_add(SIGTERM, [](gpointer l) -> gboolean { return g_main_loop_quit(static_cast<GMainLoop*>(l)), G_SOURCE_REMOVE; }, loop);
  g_main_loop_run(loop);
  return 0;
}
