// The notification service's page commands, backed by the desktop's notification server
// (org.freedesktop.Notifications on the session bus).
//
//   "plugin:notification|is_permission_granted"  -> true   (the desktop has no per-app permission)
//   "plugin:notification|request_permission"     -> "granted"
//   "plugin:notification|notify" {options: {title, body, icon?}} -> null
//
// `notify` sends Notify over the session bus asynchronously and answers once the server replied
// or the call failed; the UI thread never waits on the bus. A missing server, a missing bus or a
// failing call is a background failure: the page still gets null, and one line without the
// notification's text goes to stderr. Arguments that are not an object with `options.title` as
// text reject with "expected options with a title"; a body or icon that is not text rejects with
// "invalid args `options.body` for command `notify`: invalid type: ..., expected a string". The
// service's other commands are reserved until it has them.
//
// The body is plain text to the page. A server that reads markup in bodies (it lists "body-markup"
// among its capabilities, or cannot say) gets it escaped (escape_body_markup), so the text shows as
// written.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/plugin.h"

namespace yx::platform {

std::unique_ptr<Plugin> notification_plugin();

// `text` with the three characters the notification body markup reads escaped: "&" as "&amp;",
// "<" as "&lt;", ">" as "&gt;".
std::string escape_body_markup(std::string_view text);

}  // namespace yx::platform
