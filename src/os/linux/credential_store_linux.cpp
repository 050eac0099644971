// Credential store on the Secret Service (gnome-keyring, KWallet) through libsecret.
//
// libsecret's synchronous calls block without limit when the service waits on an unlock or
// create-keyring prompt that nobody answers (a headless session shows it on an invisible display).
// So every call here is asynchronous, on a private main context made the thread's default for the
// duration (replies are dispatched there, never on the caller's loop), with a GCancellable that a
// deadline cancels. Nothing here asks for an unlock: a locked keyring is reported, not prompted for.
#include "os/credential_store.h"

// The D-Bus-path calls (search split into unlocked and locked items, read one item's secret) are
// the ones libsecret's own password functions are built on; they sit behind this flag.
#define SECRET_API_SUBJECT_TO_CHANGE 1
#include <libsecret/secret.h>

#include <cstring>
#include <functional>
#include <memory>

namespace yx::os {

namespace {

constexpr const char* kTimedOut = "the Secret Service did not answer in time";
constexpr const char* kLocked = "the keyring is locked";
constexpr const char* kNoDefaultKeyring = "there is no default keyring";

const SecretSchema* credential_schema() {
  static const SecretSchema schema = {
      "app.yoxel.vorlane.Credential",
      SECRET_SCHEMA_NONE,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GObjectUnref {
  void operator()(gpointer o) const { g_object_unref(o); }
};
template <class T>
using ObjectPtr = std::unique_ptr<T, GObjectUnref>;

// One reply slot, shared between the waiting call and the callback. When the caller gives up, the
// slot is left to the callback, which frees it if it ever runs.
struct Pending {
  GAsyncResult* result = nullptr;
  bool abandoned = false;
};

void on_ready(GObject*, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  if (pending->abandoned) {
    delete pending;
    return;
  }
  pending->result = G_ASYNC_RESULT(g_object_ref(result));
}

gboolean wake_up(gpointer) { return G_SOURCE_REMOVE; }

// A bounded conversation with the service: the private context, the cancellable and the deadline.
class Conversation {
 public:
  Conversation()
      : context_(g_main_context_new()),
        cancellable_(g_cancellable_new()),
        deadline_us_(g_get_monotonic_time() +
                     std::chrono::duration_cast<std::chrono::microseconds>(kCredentialTimeout).count()) {
    g_main_context_push_thread_default(context_);
  }

  ~Conversation() {
    g_main_context_pop_thread_default(context_);
    g_object_unref(cancellable_);
    g_main_context_unref(context_);
  }

  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;

  using Start = std::function<void(GCancellable*, GAsyncReadyCallback, gpointer)>;

  // Starts one asynchronous call and waits for its reply. nullptr when the deadline passed: the
  // call is cancelled and, if it does not end promptly after that, left behind.
  ObjectPtr<GAsyncResult> await(const Start& start) {
    if (timed_out_) return nullptr;
    auto* pending = new Pending;
    start(cancellable_, on_ready, pending);
    const gint64 grace_us = 500 * 1000;
    while (!pending->result) {
      gint64 now = g_get_monotonic_time();
      gint64 until = deadline_us_;
      if (now >= deadline_us_) {
        if (!g_cancellable_is_cancelled(cancellable_)) {
          timed_out_ = true;
          g_cancellable_cancel(cancellable_);
        }
        until = deadline_us_ + grace_us;
        if (now >= until) {
          pending->abandoned = true;  // the callback frees it, should it ever run
          return nullptr;
        }
      }
      GSource* timer = g_timeout_source_new(static_cast<guint>((until - now + 999) / 1000));
      g_source_set_callback(timer, wake_up, nullptr, nullptr);
      g_source_attach(timer, context_);
      g_main_context_iteration(context_, TRUE);
      g_source_destroy(timer);
      g_source_unref(timer);
    }
    ObjectPtr<GAsyncResult> result(pending->result);
    delete pending;
    if (timed_out_) return nullptr;  // the reply is the cancellation's
    return result;
  }

  bool timed_out() const { return timed_out_; }

  // A connection to the service with an open session (secrets travel encrypted on the bus). A
  // fresh one per conversation rather than libsecret's shared instance: that instance would stay
  // bound to the first conversation's private context.
  Result<ObjectPtr<SecretService>> service() {
    auto reply = await([](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
      secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, c, cb, d);
    });
    if (!reply) return no_access(kTimedOut);
    GError* raw = nullptr;
    SecretService* service = secret_service_open_finish(reply.get(), &raw);
    ErrorPtr error(raw);
    if (!service) return no_access(error ? error->message : "no Secret Service");
    return ObjectPtr<SecretService>(service);
  }

  Failure no_access(std::string_view reason) const { return fail(std::string(kCredentialNoAccess).append(reason)); }

  // A failure reported by the service for an operation on items.
  Failure failure(const GError* error) const {
    if (!error) return fail(std::string(kCredentialStoreFailure).append("unknown error"));
    if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED)) return no_access(kLocked);
    return fail(std::string(kCredentialStoreFailure).append(error->message));
  }

 private:
  GMainContext* context_;
  GCancellable* cancellable_;
  gint64 deadline_us_;
  bool timed_out_ = false;
};

struct HashTableUnref {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;

Attributes entry_attributes(const std::string& service, const std::string& account) {
  return Attributes(secret_attributes_build(credential_schema(), "service", service.c_str(), "account",
                                            account.c_str(), nullptr));
}

// Valid UTF-8 throughout; a zero byte is a valid character (g_utf8_validate alone stops at one).
bool is_utf8(const char* data, std::size_t size) {
  std::size_t i = 0;
  while (i < size) {
    std::size_t run = strnlen(data + i, size - i);
    if (!g_utf8_validate(data + i, static_cast<gssize>(run), nullptr)) return false;
    i += run + 1;
  }
  return true;
}

}  // namespace

Result<std::string> read_credential(std::string_view service_name, std::string_view account_name) {
  Conversation talk;
  auto service = talk.service();
  if (!service) return std::move(service).take_failure();
  Attributes attributes = entry_attributes(std::string(service_name), std::string(account_name));

  // The matching items, split by the service into unlocked and locked ones (so a locked keyring is
  // not mistaken for "no entry"). No unlock is attempted.
  auto reply = talk.await([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    secret_service_search_for_dbus_paths(service->get(), credential_schema(), attributes.get(), c, cb, d);
  });
  if (!reply) return talk.no_access(kTimedOut);
  GError* raw = nullptr;
  gchar** unlocked_raw = nullptr;
  gchar** locked_raw = nullptr;
  secret_service_search_for_dbus_paths_finish(service->get(), reply.get(), &unlocked_raw, &locked_raw, &raw);
  std::unique_ptr<gchar*, decltype(&g_strfreev)> unlocked(unlocked_raw, g_strfreev), locked(locked_raw, g_strfreev);
  ErrorPtr error(raw);
  if (error) return talk.failure(error.get());
  bool any_unlocked = unlocked && unlocked.get()[0];
  bool any_locked = locked && locked.get()[0];
  if (!any_unlocked) {
    if (any_locked) return talk.no_access(kLocked);
    return fail(std::string(kNoCredential));
  }

  const std::string path = unlocked.get()[0];
  reply = talk.await([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    secret_service_get_secret_for_dbus_path(service->get(), path.c_str(), c, cb, d);
  });
  if (!reply) return talk.no_access(kTimedOut);
  raw = nullptr;
  SecretValue* value = secret_service_get_secret_for_dbus_path_finish(service->get(), reply.get(), &raw);
  error.reset(raw);
  if (!value) {
    if (error) return talk.failure(error.get());
    return talk.no_access(kLocked);  // locked since the search
  }
  gsize size = 0;
  const gchar* data = secret_value_get(value, &size);
  std::string secret(data, size);
  secret_value_unref(value);
  if (!is_utf8(secret.data(), secret.size())) return fail(std::string(kCredentialNotText));
  return secret;
}

Status store_credential(std::string_view service_name, std::string_view account_name, std::string_view secret) {
  Conversation talk;
  auto service = talk.service();
  if (!service) return std::move(service).take_failure();

  // The default keyring, checked first: writing into a locked or missing one would make the
  // service prompt for an unlock or a new keyring.
  auto reply = talk.await([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    secret_collection_for_alias(service->get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, c, cb, d);
  });
  if (!reply) return talk.no_access(kTimedOut);
  GError* raw = nullptr;
  ObjectPtr<SecretCollection> collection(secret_collection_for_alias_finish(reply.get(), &raw));
  ErrorPtr error(raw);
  if (error) return talk.failure(error.get());
  if (!collection) return talk.no_access(kNoDefaultKeyring);
  if (secret_collection_get_locked(collection.get())) return talk.no_access(kLocked);

  std::string service_text(service_name), account_text(account_name);
  Attributes attributes = entry_attributes(service_text, account_text);
  std::string label = account_text + "." + service_text;
  SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
  reply = talk.await([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    secret_item_create(collection.get(), credential_schema(), attributes.get(), label.c_str(), value,
                       SECRET_ITEM_CREATE_REPLACE, c, cb, d);
  });
  secret_value_unref(value);
  if (!reply) return talk.no_access(kTimedOut);
  raw = nullptr;
  ObjectPtr<SecretItem> item(secret_item_create_finish(reply.get(), &raw));
  error.reset(raw);
  if (!item) return talk.failure(error.get());
  return {};
}

}  // namespace yx::os
