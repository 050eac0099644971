// The command bridge: page -> native requests through a script message handler with reply, the
// per-window permission check, and one reply per request delivered on the UI thread.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <string>

#include "platform/application_impl.h"
#include "platform/dispatch.h"
#include "platform/ui_queue.h"

namespace yx::platform {

namespace {

constexpr const char* kOrigin = "yoxel://localhost/";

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
        webkit_script_message_reply_return_error_message(reply, text.c_str());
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

std::string string_property(JSCValue* object, const char* name, bool* present) {
  JSCValue* v = jsc_value_object_get_property(object, name);
  std::string out;
  *present = v && jsc_value_is_string(v);
  if (*present) {
    char* s = jsc_value_to_string(v);
    out = s;
    g_free(s);
  }
  if (v) g_object_unref(v);
  return out;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto* pair = static_cast<std::pair<Application::Impl*, WindowHost*>*>(data);
  Application::Impl* impl = pair->first;
  WindowHost* host = pair->second;

  // Only the program's own pages may call into native code.
  const char* uri = host->view ? webkit_web_view_get_uri(host->view) : nullptr;
  if (!uri || !g_str_has_prefix(uri, kOrigin)) {
    webkit_script_message_reply_return_error_message(reply, "commands are only accepted from the program's own pages");
    return TRUE;
  }
  if (!jsc_value_is_object(message)) {
    webkit_script_message_reply_return_error_message(reply, "invalid command message");
    return TRUE;
  }

  CommandRequest request;
  bool has_cmd = false;
  request.name = string_property(message, "cmd", &has_cmd);
  if (!has_cmd) {
    webkit_script_message_reply_return_error_message(reply, "invalid command message");
    return TRUE;
  }
  bool has_payload = false;
  request.payload.json = string_property(message, "payload", &has_payload);
  if (!has_payload) {
    JSCValue* bytes = jsc_value_object_get_property(message, "bytes");
    if (bytes && jsc_value_is_typed_array(bytes)) {
      gsize length = 0;
      auto* data_ptr = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(bytes, &length));
      request.payload.is_bytes = true;
      request.payload.bytes.assign(data_ptr, data_ptr + length);
    } else {
      request.payload.json = "{}";
    }
    if (bytes) g_object_unref(bytes);
  }
  request.window = host->config.label;
  request.page = host->page_generation;
  request.app = impl->self;
  request.responder = std::make_shared<ReplyResponder>(impl, host->config.label, host->page_generation, reply,
                                                       jsc_value_get_context(message));
  impl->handle_request(std::move(request));
  return TRUE;
}

}  // namespace

void register_bridge(Application::Impl& impl, WindowHost& host) {
  auto* data = new std::pair<Application::Impl*, WindowHost*>(&impl, &host);  // lives with the window
  g_signal_connect(host.content, "script-message-with-reply-received::yx", G_CALLBACK(on_message), data);
  webkit_user_content_manager_register_script_message_handler_with_reply(host.content, "yx", nullptr);
}

void Application::Impl::handle_request(CommandRequest request) {
  route_request(commands, authority, *pool, std::move(request));
}

}  // namespace yx::platform
