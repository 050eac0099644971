// The AI key when the keyring is locked, or when the Secret Service never answers: the call fails
// with a text instead of waiting for an unlock prompt nobody can answer.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>

#include "shell/shell_commands.h"

namespace yx::shell {
namespace {

const std::string kLocked = "Couldn't access platform secure storage: the keyring is locked";
const std::string kNoKeyring = "Couldn't access platform secure storage: there is no default keyring";
const std::string kTimedOut = "Couldn't access platform secure storage: the Secret Service did not answer in time";

// Which session this run has: "locked" (default: an unlocked keyring this test locks), "none" (no
// keyring; the service starts on demand, as on a desktop that never set one up) or "unanswered".
std::string session_kind() {
  const char* kind = std::getenv("YX_KEYRING_SESSION");
  return kind ? kind : "locked";
}

// Locks every keyring of the session's (unlocked) gnome-keyring. Locking needs no prompt.
void lock_all_keyrings() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
  ASSERT_EQ(error, nullptr);
  GList* collections = secret_service_get_collections(service);
  ASSERT_NE(collections, nullptr);
  GList* locked = nullptr;
  gint n = secret_service_lock_sync(service, collections, nullptr, &locked, &error);
  ASSERT_EQ(error, nullptr);
  EXPECT_GT(n, 0);
  for (GList* l = collections; l; l = l->next) {
    secret_collection_refresh(static_cast<SecretCollection*>(l->data));
  }
  g_list_free_full(locked, g_object_unref);
  g_list_free_full(collections, g_object_unref);
  g_object_unref(service);
}

TEST(ApiKeyLocked, ALockedKeyringFailsAsLockedWithoutPrompting) {
  ASSERT_EQ(session_kind(), "locked") << "needs an unlocked keyring to lock";
  ASSERT_TRUE(set_api_key("sk-before-lock").ok());
  lock_all_keyrings();

  auto read = get_api_key();
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), kLocked);
  auto store = set_api_key("sk-after-lock");
  ASSERT_FALSE(store.ok());
  EXPECT_EQ(store.error(), kLocked);
}

TEST(ApiKeyLocked, NoKeyringAtAllFailsInsteadOfAskingForANewOne) {
  // With a display, the service would show a create-keyring prompt and wait for it.
  ASSERT_EQ(session_kind(), "none") << "needs a session without a keyring";
  auto read = get_api_key();
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), "No matching entry found in secure storage");
  auto store = set_api_key("sk-nowhere");
  ASSERT_FALSE(store.ok());
  EXPECT_EQ(store.error(), kNoKeyring);
}

// A Secret Service that takes every call and answers none (a daemon stuck on a prompt).
class UnansweredService {
 public:
  UnansweredService() {
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        g_getenv("DBUS_SESSION_BUS_ADDRESS"),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    EXPECT_EQ(error, nullptr);
    if (!connection_) return;
    g_dbus_connection_add_filter(connection_, swallow_calls, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.secrets", 4u /* DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    EXPECT_EQ(error, nullptr);
    guint32 result = 0;
    if (reply) {
      g_variant_get(reply, "(u)", &result);
      g_variant_unref(reply);
    }
    owns_name_ = result == 1;  // PRIMARY_OWNER
  }
  ~UnansweredService() {
    if (connection_) g_object_unref(connection_);
  }
  bool owns_name() const { return owns_name_; }

 private:
  static GDBusMessage* swallow_calls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
      g_object_unref(message);
      return nullptr;
    }
    return message;
  }
  GDBusConnection* connection_ = nullptr;
  bool owns_name_ = false;
};

TEST(ApiKeyLocked, AServiceThatNeverAnswersTimesOut) {
  ASSERT_EQ(session_kind(), "unanswered") << "needs a session without a keyring";
  UnansweredService stuck;
  ASSERT_TRUE(stuck.owns_name());

  auto read = get_api_key();
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), kTimedOut);
  auto store = set_api_key("sk-never-stored");
  ASSERT_FALSE(store.ok());
  EXPECT_EQ(store.error(), kTimedOut);
}

}  // namespace
}  // namespace yx::shell
