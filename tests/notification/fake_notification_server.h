// A stand-in for the desktop's notification server on the test's private session bus: it owns
// org.freedesktop.Notifications on a connection of its own, records every Notify call and answers
// GetCapabilities with the capabilities it was given (or refuses it, as a server without the
// method does, when given none).
#pragma once

#include <gio/gio.h>

#include <optional>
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
  explicit FakeNotificationServer(std::optional<std::vector<std::string>> capabilities = std::nullopt);
  ~FakeNotificationServer();
  FakeNotificationServer(const FakeNotificationServer&) = delete;
  FakeNotificationServer& operator=(const FakeNotificationServer&) = delete;

  std::vector<NotifyCall> calls;

 private:
  static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* params, GDBusMethodInvocation* invocation, gpointer self);
  std::optional<std::vector<std::string>> capabilities_;
  GDBusConnection* bus_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  guint registration_ = 0;
  guint next_id_ = 1;
};
