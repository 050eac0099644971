// A stand-in for the desktop's notification server on the test's private session bus: it owns
// org.freedesktop.Notifications on a connection of its own and records every Notify call.
#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

struct NotifyCall {
  std::string app_name;
  std::string icon;
  std::string summary;
  std::string body;
  int expire_timeout = 0;
};

class FakeNotificationServer {
 public:
  // Connects to the session bus and owns the name; returns once the name is owned.
  FakeNotificationServer();
  ~FakeNotificationServer();
  FakeNotificationServer(const FakeNotificationServer&) = delete;
  FakeNotificationServer& operator=(const FakeNotificationServer&) = delete;

  std::vector<NotifyCall> calls;

 private:
  static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* params, GDBusMethodInvocation* invocation, gpointer self);
  GDBusConnection* bus_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  guint registration_ = 0;
  guint next_id_ = 1;
};
