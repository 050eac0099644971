// The command bridge: page -> native requests through a script message handler with reply, the
// per-window permission check, and one reply per request delivered on the UI thread.
#include <gtk/gtk.h>
#include <sys/random.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <fstream>

#include <atomic>
#include <optional>
#include <string>

#include "platform/application_impl.h"
#include "platform/bridge_message.h"
#include "platform/dispatch.h"
#include "platform/ui_queue.h"

namespace yx::platform {

namespace {

constexpr const char* kOrigin = "yoxel://localhost/";

// An error text as the C string WebKit takes: a NUL (a command name may hold one) would cut the text
// short, so it shows as U+FFFD.
std::string c_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\0')
      out += "\xEF\xBF\xBD";
    else
      out += c;
  }
  return out;
}

// Holds the page's pending promise. The answer is carried to the UI thread and delivered only if
// the page that asked is still the one loaded in that window: a reply to a reloaded or destroyed
// page is dropped, never evaluated into it.
class ReplyResponder final : public Responder {
 public:
  ReplyResponder(Application::Impl* impl, std::string label, std::uint64_t generation,
                 WebKitScriptMessageReply* reply, JSCContext* js)
      : impl_(impl), label_(std::move(label)), generation_(generation), reply_(reply), js_(js) {
    webkit_script_message_reply_ref(reply_);
    g_object_ref(js_);
  }

  ~ReplyResponder() override {
    // A body that ended without answering still owes the page an answer.
    if (!answered_.load()) deliver(false, std::string(kNoAnswer));
    // The reply and context are released by the delivery task (on the UI thread).
  }

  void resolve(std::string json_value) override { deliver(true, std::move(json_value)); }
  void reject(std::string text) override { deliver(false, std::move(text)); }

 private:
  void deliver(bool ok, std::string text) {
    if (answered_.exchange(true)) return;
    auto task = [impl = impl_, label = label_, generation = generation_, reply = reply_, js = js_, ok,
                 text = std::move(text)]() {
      WindowHost* host = impl->find(label);
      if (!host || host->page_generation != generation) {
        // The page that asked is gone. Releasing the reply unanswered would make WebKit settle the
        // old page's promise anyway, running its handlers after the page was replaced; keeping the
        // (small) reply object instead leaves that promise unsettled for good.
        return;
      }
      if (ok) {
        // The page parses the JSON text itself: WebKit's own transfer of a reply object does not
        // keep the order of its keys, which replies such as the model list fix.
        JSCValue* value = jsc_value_new_string(js, text.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
      } else {
        webkit_script_message_reply_return_error_message(reply, c_text(text).c_str());
      }
      webkit_script_message_reply_unref(reply);
      g_object_unref(js);
    };
    if (on_ui_thread()) {
      task();
    } else if (!post_to_ui_thread(std::move(task))) {
      // The loop is gone: the process is ending and nobody waits for the answer.
    }
  }

  Application::Impl* impl_;
  std::string label_;
  std::uint64_t generation_;
  WebKitScriptMessageReply* reply_;
  JSCContext* js_;
  std::atomic<bool> answered_{false};
};

// A property of the message; never null (an absent property reads as undefined).
struct Property {
  Property(JSCValue* object, const char* name) : value(jsc_value_object_get_property(object, name)) {}
  ~Property() {
    if (value) g_object_unref(value);
  }
  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;
  bool absent() const { return !value || jsc_value_is_undefined(value); }
  JSCValue* value;
};

// Every byte of a text property (a NUL included), or nothing when it is not text.
std::optional<std::string> text_property(JSCValue* object, const char* name) {
  Property p(object, name);
  if (p.absent() || !jsc_value_is_string(p.value)) return std::nullopt;
  GBytes* bytes = jsc_value_to_string_as_bytes(p.value);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", size);
  g_bytes_unref(bytes);
  return text;
}

// The values of a script message, as the page API posts them.
BridgeMessage read_message(JSCValue* message) {
  BridgeMessage read;
  if (!jsc_value_is_object(message)) return read;
  read.key = text_property(message, "key");
  read.name = text_property(message, "cmd");
  const Property payload(message, "payload");
  const Property bytes(message, "bytes");
  if (!payload.absent()) {
    if (auto json = text_property(message, "payload")) {
      read.body = BridgeMessage::Body::json;
      read.json = std::move(*json);
    } else {
      read.body = BridgeMessage::Body::other;
    }
  } else if (!bytes.absent()) {
    if (auto text = text_property(message, "bytes")) {
      read.body = BridgeMessage::Body::bytes;
      read.bytes_base64 = std::move(*text);
    } else {
      read.body = BridgeMessage::Body::other;
    }
  }
  return read;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto* pair = static_cast<std::pair<Application::Impl*, WindowHost*>*>(data);
  Application::Impl* impl = pair->first;
  WindowHost* host = pair->second;
  bool handed_on = false;  // once the request is made, its responder owes the answer
  try {
    // Only the program's own pages may call into native code, and of those only the page API in the
    // top frame, which alone knows the invoke key.
    const char* uri = host->view ? webkit_web_view_get_uri(host->view) : nullptr;
    if (!uri || !g_str_has_prefix(uri, kOrigin)) {
      webkit_script_message_reply_return_error_message(reply, std::string(kForeignCaller).c_str());
      return TRUE;
    }
    auto request = read_bridge_message(read_message(message), impl->invoke_key);
    if (!request) {
      webkit_script_message_reply_return_error_message(reply, c_text(request.error()).c_str());
      return TRUE;
    }
    request->window = host->config.label;
    request->page = host->page_generation;
    request->app = impl->self;
    request->responder = std::make_shared<ReplyResponder>(impl, host->config.label, host->page_generation, reply,
                                                          jsc_value_get_context(message));
    handed_on = true;
    impl->handle_request(std::move(*request));
  } catch (...) {
    // No request may end the process: what escapes is answered as a command without an answer.
    if (!handed_on) webkit_script_message_reply_return_error_message(reply, std::string(kNoAnswer).c_str());
  }
  return TRUE;
}

}  // namespace

void register_bridge(Application::Impl& impl, WindowHost& host) {
  auto* data = new std::pair<Application::Impl*, WindowHost*>(&impl, &host);  // lives with the window
  g_signal_connect(host.content, "script-message-with-reply-received::yx", G_CALLBACK(on_message), data);
  webkit_user_content_manager_register_script_message_handler_with_reply(host.content, "yx", nullptr);
}

std::string Application::Impl::new_invoke_key() {
  unsigned char random[16];
  std::size_t got = 0;
  while (got < sizeof random) {
    const ssize_t n = getrandom(random + got, sizeof random - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
    else if (errno != EINTR) break;
  }
  if (got < sizeof random) {
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    urandom.read(reinterpret_cast<char*>(random), sizeof random);
    // Without randomness no key is safe to use: the bridge refuses every request rather than
    // trust a guessable one.
    if (!urandom) return std::string();
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : random) {
    key += kHex[b >> 4];
    key += kHex[b & 15];
  }
  return key;
}

void Application::Impl::handle_request(CommandRequest request) {
  route_request(commands, authority, *pool, std::move(request));
}

}  // namespace yx::platform
