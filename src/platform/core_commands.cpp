// The platform's own page commands besides the windows': the event bus, web views, application
// information and resources ("plugin:event|listen", "plugin:app|version", ...). All run on the UI
// thread; each first refuses a payload that is not a JSON object.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include "platform/application_impl.h"
#include "platform/core_commands.h"

namespace yx::platform {

namespace {

using nlohmann::json;
using Impl = Application::Impl;

// Ids come from one counter shared by the windows, so an id also tells listeners of different
// windows apart. deliver_event later writes both numbers into the page's script: listener 7 with
// handler 42 is called as runCallback(42,{event:...,id:7,payload:...}).
Result<json> listen(Impl& impl, CommandCall& call) {
  YX_ARG(name, event_name(call.args));
  WindowHost* host = impl.find(call.window);
  if (!host) return fail("window not found");
  YX_ARG(handler, callback_id(call.args));
  std::uint64_t id = impl.next_event_id++;
  host->listeners[id] = EventListener{*name, *handler};
  return json(id);
}

// Removes by id alone, and only among the calling window's listeners; the event name is read but
// not compared. An absent id, one already removed or a window that is gone still answers null.
Result<json> unlisten(Impl& impl, CommandCall& call) {
  YX_ARG(name, event_name(call.args));
  YX_ARG(id, event_id(call.args));
  WindowHost* host = impl.find(call.window);
  if (host && *id) host->listeners.erase(**id);
  return json(nullptr);
}

// The null answer means queued, not delivered: emit_everywhere posts the delivery to the UI queue.
// The emitting page receives the event too if it listens.
Result<json> emit(Impl& impl, CommandCall& call) {
  YX_ARG(name, event_name(call.args));
  YX_ARG(payload, event_payload(call.args));
  impl.emit_everywhere(*name, std::move(*payload));
  return json(nullptr);
}

// A label that matches no window is not reported to the caller: emit_window looks it up inside the
// queued task and drops the event there.
Result<json> emit_to(Impl& impl, CommandCall& call) {
  YX_ARG(name, event_name(call.args));
  YX_ARG(label, emit_target(call.args));
  YX_ARG(payload, event_payload(call.args));
  impl.emit_window(*label, *name, std::move(*payload));
  return json(nullptr);
}

Result<json> all_webviews(Impl& impl, CommandCall&) {
  json all = json::array();
  // A host without a native window is skipped. Window and web view share one label, so both fields
  // carry it.
  for (auto& w : impl.windows)
    if (w->window) all.push_back({{"label", w->config.label}, {"windowLabel", w->config.label}});
  return all;
}

// Picks the web view named in the arguments, or the caller's own when no label is given. The
// pointer is borrowed from impl and must not be kept beyond the command.
Result<WindowHost*> webview_of(Impl& impl, CommandCall& call) {
  YX_ARG(label, optional_label(call.args));
  WindowHost* host = impl.find(label->value_or(call.window));
  if (!host) return fail("webview not found");
  return host;
}

// The lookup serves only to refuse an unknown label; the answer is the same for each web view.
Result<json> webview_position(Impl& impl, CommandCall& call) {
  auto host = webview_of(impl, call);
  if (!host) return std::move(host).take_failure();
  return json{{"x", 0}, {"y", 0}};
}

Result<json> webview_size(Impl& impl, CommandCall& call) {
  auto host = webview_of(impl, call);
  if (!host) return std::move(host).take_failure();
  // GTK allocates in logical pixels and the page is told physical ones: 800 x 600 at scale 2
  // answers 1600 x 1200.
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET((*host)->view));
  GtkAllocation a;
  gtk_widget_get_allocation(GTK_WIDGET((*host)->view), &a);
  return json{{"width", a.width * scale}, {"height", a.height * scale}};
}

Result<json> toggle_devtools(Impl& impl, CommandCall& call) {
  auto host = webview_of(impl, call);
  if (!host) return std::move(host).take_failure();
  WebKitWebInspector* inspector = webkit_web_view_get_inspector((*host)->view);
  WebKitSettings* settings = webkit_web_view_get_settings((*host)->view);
  // WebKit offers the inspector only while developer extras are on, so they are switched on before
  // it is shown.
  if (!webkit_settings_get_enable_developer_extras(settings)) webkit_settings_set_enable_developer_extras(settings, TRUE);
  webkit_web_inspector_show(inspector);
  return json(nullptr);
}

// The first page's word that it has painted: the pages held back at start-up load now.
Result<json> load_deferred(Impl& impl, CommandCall&) {
  impl.load_deferred_pages();
  return json(nullptr);
}

Result<json> app_name(Impl& impl, CommandCall&) { return json(impl.ctx.package.product_name); }
Result<json> app_version(Impl& impl, CommandCall&) { return json(impl.ctx.package.version_text); }
Result<json> app_identifier(Impl& impl, CommandCall&) { return json(impl.ctx.package.identifier); }
Result<json> nothing(Impl&, CommandCall&) { return json(nullptr); }  // not an installed package format, ...
Result<json> yes(Impl&, CommandCall&) { return json(true); }

const CoreCommand kCoreCommands[] = {
    {"event", "listen", listen},
    {"event", "unlisten", unlisten},
    {"event", "emit", emit},
    {"event", "emit_to", emit_to},
    {"webview", "get_all_webviews", all_webviews},
    {"webview", "webview_position", webview_position},
    {"webview", "webview_size", webview_size},
    {"webview", "internal_toggle_devtools", toggle_devtools},
    {"webview", "load_deferred", load_deferred},
    {"app", "name", app_name},
    {"app", "version", app_version},
    {"app", "identifier", app_identifier},
    {"app", "bundle_type", nothing},
    {"app", "platform_version", nothing},
    {"app", "supports_multiple_windows", yes},
    {"app", "register_listener", nothing},
    {"app", "remove_listener", nothing},
    {"resources", "close", nothing},  // the core holds no resources of a page's
};

}  // namespace

void add_core_commands(CommandRegistry& commands, Impl& impl, std::span<const CoreCommand> table) {
  for (const auto& c : table) {
    // The entry copies the function pointer and builds its own name, so the table may go away
    // after this call. impl is captured by reference and must outlive the registry.
    commands.add(CommandEntry{
        plugin_command(c.service, c.command), Runs::ui, std::nullopt,
        [&impl, run = c.run](CommandCall& call) -> std::optional<Reply> {
          if (!call.args.is_object()) return Reply(fail(std::string(kArgumentsNotAnObject)));
          auto value = run(impl, call);
          if (!value) return Reply(std::move(value).take_failure());
          // dump throws on text that is not valid UTF-8; run_handler in dispatch.cpp turns that
          // into the kNoAnswer reply.
          return Reply(value->dump());
        },
        {}, std::nullopt});
  }
}

void register_core_commands(CommandRegistry& commands, Impl& impl) { add_core_commands(commands, impl, kCoreCommands); }

}  // namespace yx::platform
