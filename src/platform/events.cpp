// The event bus: named events with JSON payloads, emitted to every window or to one, delivered to
// the listeners the pages registered, in emission order. A window without a listener for an event
// drops it: nothing is buffered for listeners that come later.
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "platform/application_impl.h"
#include "platform/ui_queue.h"

namespace yx::platform {

void Application::Impl::deliver_event(WindowHost& host, std::string_view event, const std::string& payload_json) {
  if (!host.window || !host.view) return;
  std::string script;
  const std::string event_literal = nlohmann::json(event).dump();
  for (const auto& [id, listener] : host.listeners) {
    if (listener.event != event) continue;
    script += "window.__YX_INTERNALS__.runCallback(" + std::to_string(listener.handler) + ",{event:" + event_literal +
              ",id:" + std::to_string(id) + ",payload:" + payload_json + "});";
  }
  if (script.empty()) return;
  webkit_web_view_evaluate_javascript(host.view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

// Emission always goes through the UI queue, so events from any thread, the UI thread included,
// arrive in the order they were emitted.
void Application::Impl::emit_everywhere(std::string event, std::string payload_json) {
  post_to_ui_thread([this, event = std::move(event), payload = std::move(payload_json)] {
    for (auto& host : windows) deliver_event(*host, event, payload);
  });
}

void Application::Impl::emit_window(std::string label, std::string event, std::string payload_json) {
  post_to_ui_thread([this, label = std::move(label), event = std::move(event), payload = std::move(payload_json)] {
    if (auto* host = find(label)) deliver_event(*host, event, payload);
  });
}

// Through the same queue as events, so channel messages and events keep their order.
void Application::Impl::call_page(std::string label, std::uint64_t page, std::uint32_t callback, std::string payload_json) {
  post_to_ui_thread([this, label = std::move(label), page, callback, payload = std::move(payload_json)] {
    WindowHost* host = find(label);
    if (!host || !host->view || host->page_generation != page) return;
    const std::string script =
        "window.__YX_INTERNALS__.runCallback(" + std::to_string(callback) + "," + payload + ");";
    webkit_web_view_evaluate_javascript(host->view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

void Application::Impl::window_event(WindowHost& host, WindowEventKind kind) {
  WindowEvent e{kind};
  for (auto& handler : host.handlers) handler(e);
  if (!host.window) return;
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(host.window));
  nlohmann::json payload;
  const char* name = nullptr;
  switch (kind) {
    case WindowEventKind::Moved:
      name = "yx://moved";
      payload = {{"x", host.last_x * scale}, {"y", host.last_y * scale}};
      break;
    case WindowEventKind::Resized:
      name = "yx://resized";
      payload = {{"width", host.last_w * scale}, {"height", host.last_h * scale}};
      break;
    case WindowEventKind::Focused:
      name = "yx://focus";
      break;
    case WindowEventKind::Blurred:
      name = "yx://blur";
      break;
    case WindowEventKind::ScaleChanged:
      name = "yx://scale-change";
      payload = {{"scaleFactor", scale}, {"size", {{"width", host.last_w * scale}, {"height", host.last_h * scale}}}};
      break;
    case WindowEventKind::Destroyed:
      name = "yx://destroyed";
      break;
    case WindowEventKind::CloseRequested:
      return;
  }
  emit_window(host.config.label, name, payload.dump());
}

}  // namespace yx::platform
