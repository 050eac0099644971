#include "platform/plugins/global_shortcut/global_shortcut_plugin.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/application.h"
#include "platform/args.h"
#include "platform/plugins/global_shortcut/chord.h"
#include "platform/plugins/global_shortcut/x11_global_keys.h"

namespace yx::platform {

namespace {

using nlohmann::json;
using shortcuts::KeyState;

constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

void reply(CommandRequest& request, const Result<std::string>& json_or_failure) {
  if (json_or_failure)
    request.responder->resolve(*json_or_failure);
  else
    request.responder->reject(json_or_failure.error());
}

class GlobalShortcutPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "global-shortcut"; }

  Status initialize(Application& app) override {
    app_ = &app;
    return {};
  }

  void page_loaded(Application&, std::string_view label) override {
    for (auto it = registrations_.begin(); it != registrations_.end();) {
      if (it->second.window == label) {
        keys().ungrab(it->first);
        it = registrations_.erase(it);
      } else {
        ++it;
      }
    }
  }

  bool handle(std::string_view command, CommandRequest& request) override {
    if (command == "register") {
      reply(request, register_chords(request));
    } else if (command == "unregister") {
      reply(request, unregister_chords(request));
    } else if (command == "unregister_all") {
      page_loaded(*app_, request.window);
      reply(request, std::string("null"));
    } else if (command == "is_registered") {
      reply(request, is_registered(request));
    } else {
      return false;
    }
    return true;
  }

 private:
  struct Registration {
    std::string text;      // the chord as the page wrote it
    std::string window;    // the registering page's window
    std::uint64_t page;    // ...and its load, so a reloaded page gets nothing
    std::uint32_t channel; // the page's callback id
  };

  shortcuts::X11GlobalKeys& keys() {
    if (!keys_) keys_ = std::make_unique<shortcuts::X11GlobalKeys>([this](std::uint64_t id, KeyState state) { deliver(id, state); });
    return *keys_;
  }

  void deliver(std::uint64_t id, KeyState state) {
    auto it = registrations_.find(id);
    if (it == registrations_.end()) return;
    const Registration& r = it->second;
    json message{{"shortcut", r.text}, {"id", id}, {"state", state == KeyState::Pressed ? "Pressed" : "Released"}};
    app_->call_page(r.window, r.page, r.channel, message.dump());
  }

  static Failure refuse(const CommandRequest& request, std::string_view key, std::string_view reason) {
    return fail(ArgReader::refusal(request.name, key, reason));
  }

  // The "shortcuts" list: one or more texts.
  static Result<std::vector<std::string>> read_chords(const CommandRequest& request, const json& args) {
    auto it = args.find("shortcuts");
    if (it == args.end()) return refuse(request, "shortcuts", "command " + request.name + " missing required key shortcuts");
    if (!it->is_array() || it->empty()) return refuse(request, "shortcuts", "expected a non-empty list of shortcuts");
    std::vector<std::string> chords;
    for (const auto& chord : *it) {
      if (!chord.is_string()) return refuse(request, "shortcuts", "expected a non-empty list of shortcuts");
      chords.push_back(chord.get<std::string>());
    }
    return chords;
  }

  static Result<json> read_args(const CommandRequest& request) {
    if (request.payload.is_bytes) return fail("expected a JSON object of arguments");
    json args = json::parse(request.payload.json, nullptr, false);
    if (!args.is_object()) return fail("expected a JSON object of arguments");
    return args;
  }

  // All or nothing: a chord that cannot be read or grabbed undoes the ones grabbed before it.
  Result<std::string> register_chords(const CommandRequest& request) {
    auto args = read_args(request);
    if (!args) return std::move(args).take_failure();
    auto texts = read_chords(request, *args);
    if (!texts) return std::move(texts).take_failure();
    auto handler = args->find("handler");
    std::optional<std::uint32_t> channel;
    if (handler != args->end() && handler->is_string()) {
      const std::string wire = handler->get<std::string>();
      if (wire.rfind(kChannelPrefix, 0) == 0) {
        try {
          channel = static_cast<std::uint32_t>(std::stoul(wire.substr(kChannelPrefix.size())));
        } catch (...) {
        }
      }
    }
    if (!channel) return refuse(request, "handler", "expected a channel");

    std::vector<shortcuts::Chord> chords;
    for (const auto& text : *texts) {
      auto chord = shortcuts::parse_chord(text);
      if (!chord) return std::move(chord).take_failure();
      chords.push_back(*chord);
    }
    std::vector<std::uint64_t> grabbed;
    for (std::size_t i = 0; i < chords.size(); ++i) {
      const std::uint64_t id = next_id_++;
      auto grab = keys().grab(id, chords[i], (*texts)[i]);
      if (!grab) {
        for (auto done : grabbed) {
          keys().ungrab(done);
          registrations_.erase(done);
        }
        return std::move(grab).take_failure();
      }
      grabbed.push_back(id);
      registrations_[id] = Registration{(*texts)[i], request.window, request.page, *channel};
    }
    return std::string("null");
  }

  Result<std::string> unregister_chords(const CommandRequest& request) {
    auto args = read_args(request);
    if (!args) return std::move(args).take_failure();
    auto texts = read_chords(request, *args);
    if (!texts) return std::move(texts).take_failure();
    for (const auto& text : *texts) {
      for (auto it = registrations_.begin(); it != registrations_.end();) {
        if (it->second.window == request.window && it->second.text == text) {
          keys().ungrab(it->first);
          it = registrations_.erase(it);
        } else {
          ++it;
        }
      }
    }
    return std::string("null");
  }

  Result<std::string> is_registered(const CommandRequest& request) {
    auto args = read_args(request);
    if (!args) return std::move(args).take_failure();
    auto it = args->find("shortcut");
    if (it == args->end() || !it->is_string()) return refuse(request, "shortcut", "expected a shortcut");
    for (const auto& [id, r] : registrations_)
      if (r.text == it->get<std::string>()) return std::string("true");
    return std::string("false");
  }

  Application* app_ = nullptr;
  std::unique_ptr<shortcuts::X11GlobalKeys> keys_;
  std::map<std::uint64_t, Registration> registrations_;
  std::uint64_t next_id_ = 1;
};

}  // namespace

std::unique_ptr<Plugin> global_shortcut_plugin() { return std::make_unique<GlobalShortcutPlugin>(); }

}  // namespace yx::platform
