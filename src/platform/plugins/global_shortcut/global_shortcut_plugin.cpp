/*
 * Lets pages claim system-wide chords and hear when they are pressed and released. Registering
 * parses the texts, grabs the keys through X11GlobalKeys and records who asked; a key event comes
 * back through deliver, which finds the record by id and calls the page. The id from next_id_ ties
 * a grab to its entry in registrations_, so code that removes an entry must also ungrab its id.
 */
#include "platform/plugins/global_shortcut/global_shortcut_plugin.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/application.h"
#include "platform/args.h"
#include "platform/command_registry.h"
#include "platform/plugins/global_shortcut/chord.h"
#include "platform/plugins/global_shortcut/x11_global_keys.h"

namespace yx::platform {

namespace {

using nlohmann::json;
using shortcuts::KeyState;

class GlobalShortcutPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "global-shortcut"; }

  Status initialize(Application& app) override {
    // Kept because deliver needs the application long after this call has returned.
    app_ = &app;
    return {};
  }

  // Callback ids of the earlier load mean nothing to the new page, so the window's chords are
  // released before it registers its own.
  void page_loaded(Application&, std::string_view window) override { drop_window(window); }

  void register_commands(CommandRegistry& commands) override {
    add(commands, "register", [this](CommandCall& call) { return register_chords(call); });
    add(commands, "unregister", [this](CommandCall& call) { return unregister_chords(call); });
    add(commands, "unregister_all", [this](CommandCall& call) -> Reply {
      drop_window(call.window);
      return std::string("null");
    });
    add(commands, "is_registered", [this](CommandCall& call) { return is_registered(call); });
  }

 private:
  struct Registration {
    std::string text;       // the chord as the page wrote it
    std::string window;     // the registering page's window
    std::uint64_t page;     // ...and its load, so a reloaded page gets nothing
    std::uint32_t channel;  // the page's callback id
  };

  void add(CommandRegistry& commands, std::string_view command, std::function<Reply(CommandCall&)> handler) {
    // Runs::ui is required because X11GlobalKeys may be used on the UI thread only. The inner
    // lambda wraps the handler's Reply in an optional, so these commands answer at once.
    commands.add(CommandEntry{plugin_command(name(), command), Runs::ui, std::nullopt,
                              [handler = std::move(handler)](CommandCall& call) -> std::optional<Reply> { return handler(call); },
                              {}, std::nullopt});
  }

  shortcuts::X11GlobalKeys& keys() {
    // Built on first use, so the display is not touched until a page registers a chord. The
    // listener captures this object, which owns keys_ and so outlives it.
    if (!keys_) keys_ = std::make_unique<shortcuts::X11GlobalKeys>([this](std::uint64_t id, KeyState state) { deliver(id, state); });
    return *keys_;
  }

  void drop_window(std::string_view window) {
    for (auto it = registrations_.begin(); it != registrations_.end();) {
      if (it->second.window == window) {
        // The id is read from the entry, so the ungrab has to come before the erase.
        keys().ungrab(it->first);
        it = registrations_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void deliver(std::uint64_t id, KeyState state) {
    auto it = registrations_.find(id);
    // An id without a registration has no page to tell, so the event is dropped.
    if (it == registrations_.end()) return;
    const Registration& r = it->second;
    json message{{"shortcut", r.text}, {"id", id}, {"state", state == KeyState::Pressed ? "Pressed" : "Released"}};
    app_->call_page(r.window, r.page, r.channel, message.dump());
  }

  // The "shortcuts" list: one or more texts.
  static Result<std::vector<std::string>> read_chords(CommandCall& call) {
    // A missing list and a malformed one get different messages. One element that is not a string
    // refuses the whole list.
    YX_ARG(list, call.args.value("shortcuts"));
    if (!*list) return call.args.refuse("shortcuts", "command " + call.name + " missing required key shortcuts");
    if (!(*list)->is_array() || (*list)->empty()) return call.args.refuse("shortcuts", "expected a non-empty list of shortcuts");
    std::vector<std::string> chords;
    for (const auto& chord : **list) {
      if (!chord.is_string()) return call.args.refuse("shortcuts", "expected a non-empty list of shortcuts");
      chords.push_back(chord.get<std::string>());
    }
    return chords;
  }

  // All or nothing: a chord that cannot be read or grabbed undoes the ones grabbed before it.
  Reply register_chords(CommandCall& call) {
    YX_ARG(texts, read_chords(call));
    YX_ARG(channel, call.args.channel("handler"));
    // The texts are all parsed before the first grab, so an unreadable chord fails with nothing to
    // undo.
    std::vector<shortcuts::Chord> chords;
    for (const auto& text : *texts) {
      auto chord = shortcuts::parse_chord(text);
      if (!chord) return std::move(chord).take_failure();
      chords.push_back(*chord);
    }
    std::vector<std::uint64_t> grabbed;
    for (std::size_t i = 0; i < chords.size(); ++i) {
      // An id is used up even when its grab fails. With next_id_ at 5 and the third of three
      // chords refused, 5 and 6 are undone, 7 is dropped and the next call starts at 8.
      const std::uint64_t id = next_id_++;
      auto grab = keys().grab(id, chords[i], (*texts)[i]);
      if (!grab) {
        // The chord that failed holds no grab, so only the earlier ones are released.
        for (auto done : grabbed) {
          keys().ungrab(done);
          registrations_.erase(done);
        }
        return std::move(grab).take_failure();
      }
      grabbed.push_back(id);
      registrations_[id] = Registration{(*texts)[i], call.window, call.page, *channel};
    }
    return std::string("null");
  }

  Reply unregister_chords(CommandCall& call) {
    YX_ARG(texts, read_chords(call));
    for (const auto& text : *texts) {
      for (auto it = registrations_.begin(); it != registrations_.end();) {
        // Compares the text exactly as it was registered: "ctrl+a" does not end "Ctrl+A", though
        // both name the same keys. Another window's chords are left alone, and a text that matches
        // nothing still answers "null".
        if (it->second.window == call.window && it->second.text == text) {
          keys().ungrab(it->first);
          it = registrations_.erase(it);
        } else {
          ++it;
        }
      }
    }
    return std::string("null");
  }

  Reply is_registered(CommandCall& call) {
    YX_ARG(chord, call.args.text("shortcut"));
    // Looks through the registrations of all windows, not just the caller's, and compares the text
    // as written.
    for (const auto& [id, r] : registrations_)
      if (r.text == *chord) return std::string("true");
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
