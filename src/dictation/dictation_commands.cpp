/*
 * Binds the Dictation methods to named commands and turns their results into JSON replies. Each
 * registration pairs a body, which calls the Dictation object, with an adapter that reads the
 * arguments, runs the body and encodes its result. Session commands and the model install run on
 * blocking threads, the model list on the pool and the level on the UI thread.
 */
#include "dictation/dictation_commands.h"

#include <nlohmann/json.hpp>

#include "platform/reply.h"

namespace yx::dictation {

using platform::AppHandle;
using platform::CommandCall;
using platform::encode_reply;
using platform::null_reply;
using platform::Reply;
using platform::Runs;

namespace {

using ordered = nlohmann::ordered_json;

platform::Grant panel_page() { return platform::granted_to("panel"); }

}  // namespace

// ordered_json keeps insertion order, so the keys come out in the order they are set here.
std::string dictation_result_json(const DictationResult& result) {
  ordered o = ordered::object();
  o["text"] = result.text;
  o["duration_ms"] = result.duration_ms;
  return platform::dump(o);
}

// Starting from an explicit array makes an empty list an empty JSON array; a default-constructed
// value would be null.
std::string model_list_json(const std::vector<ModelEntry>& models) {
  ordered list = ordered::array();
  for (const auto& m : models) {
    ordered o = ordered::object();
    o["id"] = m.id;
    o["label"] = m.label;
    o["bytes"] = m.bytes;
    o["installed"] = m.installed;
    list.push_back(std::move(o));
  }
  return platform::dump(list);
}

// The bodies capture `d` by reference, so it must outlive every use of the registered commands.
void add_dictation_commands(platform::CommandRegistry& commands, Dictation& d) {
  // Suits the UI thread because the body just reads the current level and waits for no device.
  commands.add(
      "dictation_level", Runs::ui, panel_page(), [&d]() -> Result<float> { return d.level(); },
      [](CommandCall&, const auto& body) -> Reply { return encode_reply(body(), platform::f32_json); });
  commands.add(
      "dictation_start", Runs::blocking, panel_page(),
      [&d](AppHandle& app, std::optional<std::string> language) { return d.start(app, std::move(language)); },
      [](CommandCall& call, const auto& body) -> Reply {
        YX_ARG(language, call.args.optional_text("language"));
        return null_reply(body(call.app, std::move(*language)));
      });
  commands.add(
      "dictation_stop", Runs::blocking, panel_page(), [&d](AppHandle& app) { return d.stop(app); },
      [](CommandCall& call, const auto& body) -> Reply {
        return encode_reply(body(call.app), dictation_result_json);
      });
  commands.add(
      "dictation_cancel", Runs::blocking, panel_page(),
      [&d](AppHandle&) -> Status {
        // cancel() returns nothing, so an empty Status stands for success and gives null_reply
        // something to encode.
        d.cancel();
        return {};
      },
      [](CommandCall& call, const auto& body) -> Reply { return null_reply(body(call.app)); });
  commands.add(
      "dictation_available", Runs::blocking, panel_page(), [&d]() -> Result<bool> { return d.available(); },
      [](CommandCall&, const auto& body) -> Reply { return encode_reply(body(), platform::bool_json); });
  commands.add(
      "dictation_models", Runs::pool, panel_page(),
      [&d](AppHandle& app) { return d.models(app); },
      [](CommandCall& call, const auto& body) -> Reply { return encode_reply(body(call.app), model_list_json); });
  commands.add(
      // A download takes minutes: on a blocking thread, so the workers stay free for everything else.
      "dictation_install_model", Runs::blocking, panel_page(),
      [&d](AppHandle& app, const std::string& id) { return d.install_model(app, id); },
      [](CommandCall& call, const auto& body) -> Reply {
        YX_ARG(id, call.args.text("id"));
        return null_reply(body(call.app, *id));
      });
}

}  // namespace yx::dictation
