/*
 * Offers an updater to pages as two commands and remembers the releases it has found. The updater
 * is built by the constructor from a given configuration, or else by initialize, and must exist
 * before a command runs, since the handlers dereference it. A check stores the found release under
 * a new id and answers that id. The download looks the id up, so the address and signature it uses
 * come from the stored release, not from the page. Progress goes back through the page callback
 * while the install is still running.
 */
#include "platform/plugins/updater/updater_plugin.h"

#include <cstdint>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "os/program_file.h"
#include "platform/application.h"
#include "platform/plugins/updater/minisign.h"
#include "platform/reply.h"

namespace yx::platform {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using updater::Update;
using updater::UpdaterConfig;

// Tests the settings in a fixed order, and the first unusable one decides the failure. The
// platform, the size cap and the timeouts keep the defaults of UpdaterConfig.
Result<UpdaterConfig> config_from(const AppContext& context) {
  const json& settings = context.config.plugins.contains("updater") ? context.config.plugins["updater"] : json();
  UpdaterConfig config;
  const json* endpoints = settings.is_object() && settings.contains("endpoints") ? &settings["endpoints"] : nullptr;
  if (!endpoints || !endpoints->is_array() || endpoints->size() != 1 || !(*endpoints)[0].is_string())
    return fail("the updater needs exactly one endpoint");
  config.endpoint = (*endpoints)[0].get<std::string>();
  // The endpoint test has already shown that settings is an object, so its keys can be read
  // directly from here on.
  if (!settings.contains("pubkey") || !settings["pubkey"].is_string()) return fail("the updater has no public key");
  config.public_key = settings["pubkey"].get<std::string>();
  // Parsed only so that a bad key fails at start-up. The configuration keeps the text, and the
  // updater parses it again whenever it checks a signature.
  if (auto key = updater::read_public_key(config.public_key); !key) return std::move(key).take_failure();
  // A value that is not a string is passed over and leaves ca_file empty.
  if (settings.contains("certificateFile") && settings["certificateFile"].is_string())
    config.ca_file = settings["certificateFile"].get<std::string>();
  config.current_version = context.package.version;
  config.current_version_text = context.package.version_text;
  auto executable = os::current_executable();
  if (!executable) return std::move(executable).take_failure();
  config.install_target = std::move(*executable);
  return config;
}

ordered_json optional_json(const std::optional<std::string>& text) { return text ? ordered_json(*text) : ordered_json(); }

// A progress event as the page's channel hears it.
std::string progress_json(const updater::Progress& progress) {
  switch (progress.kind) {
    case updater::Progress::Kind::started:
      return dump({{"event", "Started"},
                   {"data", {{"contentLength", progress.content_length ? ordered_json(*progress.content_length)
                                                                       : ordered_json()}}}});
    case updater::Progress::Kind::chunk:
      return dump({{"event", "Progress"}, {"data", {{"chunkLength", progress.chunk_length}}}});
    case updater::Progress::Kind::finished:
      break;
  }
  return dump({{"event", "Finished"}});
}

class UpdaterPlugin final : public Plugin {
 public:
  UpdaterPlugin(std::optional<UpdaterConfig> config, PageCall call_page) : call_page_(std::move(call_page)) {
    if (config) updater_ = std::make_unique<updater::Updater>(std::move(*config));
  }

  std::string_view name() const override { return "updater"; }

  Status initialize(Application& app) override {
    // A delivery given to the constructor is kept. This one holds app by reference, so app must
    // outlive every progress message.
    if (!call_page_)
      call_page_ = [&app](const std::string& window, std::uint64_t page, std::uint32_t callback, std::string json) {
        app.call_page(window, page, callback, std::move(json));
      };
    if (!updater_) {
      auto config = config_from(app.context());
      if (!config) return std::move(config).take_failure();
      updater_ = std::make_unique<updater::Updater>(std::move(*config));
    }
    // A download killed with the program left its new file beside the executable.
    os::ExecutableReplacement::remove_leftovers(updater_->config().install_target);
    return {};
  }

  void register_commands(CommandRegistry& commands) override {
    // Both handlers capture this, so the plugin must outlive the registry's use of them.
    add(commands, "check", [this](CommandCall&) { return check(); });
    add(commands, "download_and_install", [this](CommandCall& call) { return download_and_install(call); });
    commands.reserve(plugin_command(name(), "download"));
    commands.reserve(plugin_command(name(), "install"));
  }

 private:
  void add(CommandRegistry& commands, std::string_view command, std::function<Reply(CommandCall&)> handler) {
    commands.add(CommandEntry{plugin_command(name(), command), Runs::blocking, std::nullopt,
                              [handler = std::move(handler)](CommandCall& call) -> std::optional<Reply> {
                                // Tested for both commands before the handler runs, even though
                                // check reads no argument.
                                if (!call.args.is_object()) return Reply(fail(std::string(kArgumentsNotAnObject)));
                                return handler(call);
                              },
                              {}, std::nullopt});
  }

  Reply check() {
    auto found = updater_->check();
    if (!found) return std::move(found).take_failure();
    if (!*found) return null_json();
    const Update& update = **found;
    std::uint32_t rid;
    {
      // The request above ran without the lock, which covers only the counter and the map. Two
      // checks that find the same release give it two ids, and both stay usable.
      std::lock_guard lock(mutex_);
      rid = next_rid_++;
      found_.emplace(rid, update);
    }
    ordered_json reply = {{"rid", rid},
                          {"version", update.release.version},
                          {"currentVersion", update.current_version},
                          {"date", optional_json(update.release.date)},
                          {"body", optional_json(update.release.notes)}};
    return dump(reply);
  }

  Reply download_and_install(CommandCall& call) {
    YX_ARG(rid, call.args.u32("rid"));
    YX_ARG(channel, call.args.optional_channel("onEvent"));
    // Copied out under the lock, so the lock is free during the long download. The entry stays in
    // the map, and a failed install can be tried again with the same id.
    std::optional<Update> update;
    {
      std::lock_guard lock(mutex_);
      if (auto it = found_.find(*rid); it != found_.end()) update = it->second;
    }
    if (!update) return fail("no update was found under that id");
    // Stays empty without a channel, which the updater tests before each call. The updater's
    // receiver refers to it without copying, so it has to live until the blocking call below
    // returns.
    updater::ProgressFn progress;
    if (*channel)
      progress = [this, window = call.window, page = call.page, callback = **channel](const updater::Progress& p) {
        call_page_(window, page, callback, progress_json(p));
      };
    return null_reply(updater_->download_and_install(*update, progress));
  }

  PageCall call_page_;
  std::unique_ptr<updater::Updater> updater_;
  std::mutex mutex_;
  std::map<std::uint32_t, Update> found_;  // every release a check answered, by its id
  std::uint32_t next_rid_ = 1;
};

}  // namespace

// With neither argument given, initialize supplies both from the application.
std::unique_ptr<Plugin> updater_plugin() { return std::make_unique<UpdaterPlugin>(std::nullopt, nullptr); }

std::unique_ptr<Plugin> updater_plugin(UpdaterConfig config, PageCall call_page) {
  return std::make_unique<UpdaterPlugin>(std::move(config), std::move(call_page));
}

}  // namespace yx::platform
