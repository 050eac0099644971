/*
 * Registers the shell's own commands with the platform's registry, all to run on the UI thread.
 * Each registration pairs a body, which does the work, with a handler that reads the arguments
 * from the call, runs the body and encodes its result as a Reply. Commands without arguments share
 * one helper for this. The autostart functions all work on a single entry, so disabling and
 * querying concern the same entry that enabling wrote.
 */
#include "shell/shell_commands.h"

#include "os/autostart.h"
#include "os/titlebar.h"
#include "platform/reply.h"

namespace yx::shell {

using platform::AppHandle;
using platform::CommandCall;
using platform::encode_reply;
using platform::granted_to;
using platform::null_reply;
using platform::Reply;
using platform::Runs;

namespace {

// Built on the first call and kept until exit; the returned reference stays valid between calls.
const os::AutostartEntry& autostart_entry() {
  static const os::AutostartEntry entry{"app.yoxel.vorlane", "Yoxel"};
  return entry;
}

// A command without arguments.
template <class Body, class Encode>
void add_plain(platform::CommandRegistry& commands, const char* name, Body body, Encode encode) {
  // The handler ignores the call and passes the body's whole result to `encode`, so `encode` must
  // accept exactly what the body returns, failures included.
  commands.add(name, Runs::ui, granted_to("main"), std::move(body),
               [encode](CommandCall&, const auto& body) -> Reply { return encode(body()); });
}

}  // namespace

Status autostart_enable() { return os::autostart_enable(autostart_entry()); }
Status autostart_disable() { return os::autostart_disable(autostart_entry()); }
Result<bool> autostart_is_enabled() { return os::autostart_is_enabled(autostart_entry()); }

// The native window is looked up afresh on each call, so an unknown label ends in "window not
// found" before the os layer is reached. Both colour values are passed on unchanged.
Status set_titlebar_colors(AppHandle& app, const std::string& window, std::uint32_t caption, std::uint32_t text) {
  os::NativeWindow* native = app.native_window(window);
  if (!native) return fail("window not found");
  return os::set_titlebar_colors(native, caption, text);
}

std::string greet(const std::string& name) { return "Hello, " + name + "! You've been greeted from the back end."; }

void add_shell_commands(platform::CommandRegistry& commands) {
  // Registered but granted to no window, unlike the other commands here, which are granted to
  // "main".
  commands.add(
      "greet", Runs::ui, platform::granted_to_none(),
      [](const std::string& name) -> Result<std::string> { return greet(name); },
      [](CommandCall& call, const auto& body) -> Reply {
        YX_ARG(name, call.args.text("name"));
        return encode_reply(body(*name), platform::string_json);
      });
  commands.add(
      "set_api_key", Runs::ui, granted_to("main"), [](const std::string& key) { return set_api_key(key); },
      [](CommandCall& call, const auto& body) -> Reply {
        // The argument is read before the body runs, because the body needs the key itself, not
        // the result of reading it.
        YX_ARG(key, call.args.text("key"));
        return null_reply(body(*key));
      });
  add_plain(commands, "get_api_key", [] { return get_api_key(); },
            [](const Result<std::string>& key) { return encode_reply(key, platform::string_json); });
  add_plain(commands, "autostart_enable", [] { return autostart_enable(); }, null_reply);
  add_plain(commands, "autostart_disable", [] { return autostart_disable(); }, null_reply);
  add_plain(commands, "autostart_is_enabled", [] { return autostart_is_enabled(); },
            [](const Result<bool>& on) { return encode_reply(on, platform::bool_json); });
  commands.add(
      "set_titlebar_colors", Runs::ui, granted_to("main"),
      [](AppHandle& app, const std::string& window, std::uint32_t caption, std::uint32_t text) {
        return set_titlebar_colors(app, window, caption, text);
      },
      [](CommandCall& call, const auto& body) -> Reply {
        // The window comes from the call, not from the page's arguments, so a page can recolour
        // only the window it calls from. Caption is read before text, which settles which of two
        // bad arguments is met first.
        YX_ARG(window, call.calling_window());
        YX_ARG(caption, call.args.u32("caption"));
        YX_ARG(text, call.args.u32("text"));
        return null_reply(body(call.app, *window, *caption, *text));
      });
}

}  // namespace yx::shell
