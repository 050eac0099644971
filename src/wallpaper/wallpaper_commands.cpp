/*
 * Registers four wallpaper commands, each as a pair of callables: a body that does the work, and
 * an adapter that reads the call's arguments, runs the body and turns its result into a reply.
 * Three are granted to the main page and the last to none.
 */
#include "wallpaper/wallpaper_commands.h"

#include "os/desktop_wallpaper.h"
#include "platform/reply.h"
#include "wallpaper/wallpaper.h"

namespace yx::wallpaper {

using platform::AppHandle;
using platform::CommandCall;
using platform::granted_to;
using platform::null_reply;
using platform::Reply;
using platform::Runs;

void add_wallpaper_commands(platform::CommandRegistry& commands) {
  commands.add(
      "save_wallpaper_png", Runs::pool, granted_to("main"),
      [](AppHandle& app, std::vector<std::uint8_t> png) { return save_wallpaper_png(app, png); },
      [](CommandCall& call, const auto& body) -> Reply {
        // The array is moved on rather than copied, as a painted overlay can run to tens of
        // megabytes.
        YX_ARG(bytes, call.args.byte_array("bytes"));
        return null_reply(body(call.app, std::move(*bytes)));
      });
  commands.add(
      "apply_wallpaper_overlay", Runs::pool, granted_to("main"),
      [](AppHandle& app) { return apply_wallpaper_overlay(app); },
      [](CommandCall& call, const auto& body) -> Reply { return null_reply(body(call.app)); });
  commands.add(
      "restore_original_wallpaper", Runs::pool, granted_to("main"),
      [](AppHandle& app, std::optional<std::string> legacy_path) {
        return restore_original_wallpaper(app, std::move(legacy_path));
      },
      [](CommandCall& call, const auto& body) -> Reply {
        // A missing or null legacyPath reads as nullopt and still reaches the body; a value of
        // another kind is refused.
        YX_ARG(legacy_path, call.args.optional_text("legacyPath"));
        return null_reply(body(call.app, std::move(*legacy_path)));
      });
  commands.add(
      "get_current_wallpaper", Runs::pool, platform::granted_to_none(), [] { return os::current_wallpaper(); },
      [](CommandCall&, const auto& body) -> Reply { return platform::encode_reply(body(), platform::string_json); });
}

}  // namespace yx::wallpaper
