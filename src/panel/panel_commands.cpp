/*
 * Registers the panel's commands, each as a pair of callables: a body that does the work on the
 * control or the desktop, and an adapter that reads the call's arguments, runs the body and
 * encodes its result as a reply. Commands of the same shape share a helper; those with arguments
 * of their own are registered in full. The bodies hold a reference to the control, so it must live
 * as long as the commands can be called.
 */
#include "panel/panel_commands.h"

#include <nlohmann/json.hpp>

#include "os/panel_desktop.h"
#include "platform/reply.h"

namespace yx::panel {

using platform::AppHandle;
using platform::ArgReader;
using platform::CommandCall;
using platform::granted_to;
using platform::null_reply;
using platform::Reply;
using platform::Runs;

namespace {

// x, y, w, h in that order; the first that cannot be read answers.
Result<PanelRect> read_rect(ArgReader& args) {
  YX_ARG(x, args.i32("x"));
  YX_ARG(y, args.i32("y"));
  YX_ARG(w, args.i32("w"));
  YX_ARG(h, args.i32("h"));
  return PanelRect{*x, *y, *w, *h};
}

// A command that takes only the application handle and answers null.
void add_app_only(platform::CommandRegistry& commands, const char* name, platform::Grant grant, PanelControl& panel,
                  Status (PanelControl::*method)(AppHandle&)) {
  // The member pointer is bound to the control here, so one adapter serves every command of this
  // shape; the application handle comes from the call, not from registration.
  commands.add(
      name, Runs::ui, std::move(grant), [&panel, method](AppHandle& app) { return (panel.*method)(app); },
      [](CommandCall& call, const auto& body) -> Reply { return null_reply(body(call.app)); });
}

// A command without arguments that answers true or false.
template <class Body>
void add_question(platform::CommandRegistry& commands, const char* name, platform::Grant grant, Body body) {
  commands.add(name, Runs::ui, std::move(grant), std::move(body), [](CommandCall&, const auto& body) -> Reply {
    return platform::encode_reply(body(), platform::bool_json);
  });
}

}  // namespace

std::string rect_json(const PanelRect& rect) {
  // The explicit array call keeps the four numbers a JSON list in x, y, w, h order, so a rectangle
  // at 10, 20 sized 300 by 400 becomes [10,20,300,400].
  return platform::dump(nlohmann::ordered_json::array({rect.x, rect.y, rect.w, rect.h}));
}

void add_panel_commands(platform::CommandRegistry& commands, PanelControl& panel) {
  add_app_only(commands, "panel_hide", granted_to("panel"), panel, &PanelControl::hide);
  add_app_only(commands, "panel_claim", granted_to("panel"), panel, &PanelControl::claim);
  add_app_only(commands, "panel_glance", granted_to("panel"), panel, &PanelControl::glance);
  add_app_only(commands, "panel_release", platform::granted_to_none(), panel, &PanelControl::release);
  add_app_only(commands, "panel_place_stop", granted_to("panel"), panel, &PanelControl::place_stop);
  commands.add(
      "panel_place", Runs::ui, granted_to("panel"),
      [&panel](AppHandle& app, PanelRect rect) { return panel.place(app, rect); },
      [](CommandCall& call, const auto& body) -> Reply {
        // The whole rectangle is read before the body runs, so a call with a bad argument neither
        // ends a running move nor places the panel.
        YX_ARG(rect, read_rect(call.args));
        return null_reply(body(call.app, *rect));
      });
  commands.add(
      "panel_place_tween", Runs::ui, granted_to("panel"),
      [&panel](AppHandle& app, PanelRect target, Spring sx, Spring sy, bool immediate) {
        return panel.place_tween(app, target, sx, sy, immediate);
      },
      [](CommandCall& call, const auto& body) -> Reply {
        // The reading order decides which error is reported when several arguments are bad: the
        // rectangle first, then sx, sy and immediate.
        YX_ARG(rect, read_rect(call.args));
        YX_ARG(sx, call.args.spring("sx"));
        YX_ARG(sy, call.args.spring("sy"));
        YX_ARG(immediate, call.args.boolean("immediate"));
        return null_reply(body(call.app, *rect, *sx, *sy, *immediate));
      });
  commands.add("panel_work_area", Runs::ui, granted_to("panel"), [] { return os::pointer_work_area(); },
               [](CommandCall&, const auto& body) -> Reply { return platform::encode_reply(body(), rect_json); });
  add_question(commands, "panel_should_show", granted_to("main"), [] { return os::should_show_panel(); });
  // The stated return type turns the answer into a Result, the form in which a body that can fail
  // also reports.
  add_question(commands, "panel_button_down", granted_to("panel"),
               []() -> Result<bool> { return os::primary_button_down(); });
}

}  // namespace yx::panel
