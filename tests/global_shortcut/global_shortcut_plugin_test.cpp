// The global-shortcut service's page commands on a private X server: what they answer, and that a
// list of chords is registered as a whole or not at all.
#include "platform/plugins/global_shortcut/global_shortcut_plugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "support/plugin_commands.h"
#include "x_test_support.h"

namespace yx::platform {
namespace {

using namespace shortcuts::xsupport;

// What the page would receive: whether the command resolved or was rejected, and the text that
// came with it. Whole answers can be compared with ==.
struct Answer {
  bool resolved = false;
  std::string value;
  bool operator==(const Answer&) const = default;
};

class GlobalShortcutService : public ::testing::Test {
 protected:
  // GTK must be initialised before the service uses the display; once is enough for all tests of
  // the suite.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  // Sends one command through the registry, as the program dispatches it (on this, the UI thread).
  Answer call(const char* command, std::string args) {
    auto answer = service.send(std::string("plugin:global-shortcut|") + command, std::move(args))->now();
    EXPECT_TRUE(answer.has_value()) << command << " was not answered at once";
    // A missing answer has already been recorded as a failure; the empty, unresolved Answer lets
    // the test go on without reading an empty optional.
    return answer ? Answer{answer->resolved, answer->text} : Answer{};
  }
  bool registered(const char* chord) {
    return call("is_registered", std::string(R"({"shortcut":")") + chord + "\"}") == Answer{true, "true"};
  }

  // The plugin comes first because the command registry is built over it. The other client stands
  // for a second program competing for the same keys on the X server.
  std::unique_ptr<Plugin> plugin = global_shortcut_plugin();
  test::PluginCommands service{*plugin};
  OtherClient other;
};

TEST_F(GlobalShortcutService, RegistersChecksAndUnregisters) {
  EXPECT_EQ(plugin->name(), "global-shortcut");
  const Answer ok{true, "null"};
  EXPECT_EQ(call("register", R"({"shortcuts":["Alt+Shift+Space","Pause"],"handler":"__CHANNEL__:7"})"), ok);
  EXPECT_TRUE(registered("Pause"));
  // The lowercase "pause" is recognised as the chord registered above, and the refusal quotes the
  // new spelling.
  EXPECT_EQ(call("register", R"({"shortcuts":["pause"],"handler":"__CHANNEL__:8"})"),
            (Answer{false, "the shortcut pause is already registered"}));
  // F12 was never registered, yet the command succeeds and still releases Pause.
  EXPECT_EQ(call("unregister", R"({"shortcuts":["Pause","F12"]})"), ok);
  EXPECT_FALSE(registered("Pause"));
  EXPECT_TRUE(registered("Alt+Shift+Space"));
  pump_for(20);
  // Asks the X server itself: another client can grab Pause only if the service really let go of
  // the key, not just forgot it in its own list.
  EXPECT_TRUE(other.grab_all_variants(XK_Pause, 0));
  other.ungrab_all();
  EXPECT_EQ(call("unregister_all", "{}"), ok);
  EXPECT_FALSE(registered("Alt+Shift+Space"));
}

TEST_F(GlobalShortcutService, RegistersAListWhollyOrNotAtAll) {
  // Occupies Ctrl+F9 from outside, so registering it must fail.
  ASSERT_EQ(other.grab(XK_F9, ControlMask), 0);
  // The free chord Pause stands first in both lists, so a service that registered one by one and
  // stopped at the failure would leave it behind. The two calls fail for different reasons, a
  // taken key and an unreadable one.
  EXPECT_EQ(call("register", R"({"shortcuts":["Pause","Ctrl+F9"],"handler":"__CHANNEL__:7"})"),
            (Answer{false, "the shortcut Ctrl+F9 is taken by another program"}));
  EXPECT_EQ(call("register", R"({"shortcuts":["Pause","Hyper+K"],"handler":"__CHANNEL__:7"})"),
            (Answer{false, "unknown key in the shortcut Hyper+K"}));
  EXPECT_FALSE(registered("Pause"));
  other.ungrab_all();
  pump_for(20);
  EXPECT_TRUE(other.grab_all_variants(XK_Pause, 0));
  other.ungrab_all();
}

TEST_F(GlobalShortcutService, RefusesArgumentsItCannotRead) {
  const std::string prefix = "invalid args `";
  EXPECT_EQ(call("register", R"({"handler":"__CHANNEL__:7"})").value,
            prefix + "shortcuts` for command `plugin:global-shortcut|register`: command plugin:global-shortcut|register missing required key shortcuts");
  EXPECT_EQ(call("register", R"({"shortcuts":[],"handler":"__CHANNEL__:7"})").value,
            prefix + "shortcuts` for command `plugin:global-shortcut|register`: expected a non-empty list of shortcuts");
  EXPECT_EQ(call("register", R"({"shortcuts":["Pause"],"handler":7})").value,
            prefix + "handler` for command `plugin:global-shortcut|register`: expected a channel");
  EXPECT_EQ(call("is_registered", "{}").value,
            prefix + "shortcut` for command `plugin:global-shortcut|is_registered`: command plugin:global-shortcut|is_registered missing required key shortcut");
  // The third call named a valid chord with an unusable handler; the chord must not have been
  // registered before the handler was checked.
  EXPECT_FALSE(registered("Pause"));
}

}  // namespace
}  // namespace yx::platform
