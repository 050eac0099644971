// System-wide key grabs on a private X server: keys are pressed through XTest from a second
// connection, as another program's keyboard input would arrive.
#include "platform/plugins/global_shortcut/x11_global_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "x_test_support.h"

namespace yx::platform::shortcuts {
namespace {

using namespace xsupport;

// Default equality lets a test compare the whole list, so order, ids and states are checked in one
// step.
struct Heard {
  std::uint64_t id;
  KeyState state;
  bool operator==(const Heard&) const = default;
};

class GlobalKeys : public ::testing::Test {
 protected:
  // gtk_init_check answers false where gtk_init would end the process, so a missing display
  // becomes a failed assertion.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  void SetUp() override {
    keys = std::make_unique<X11GlobalKeys>([this](std::uint64_t id, KeyState state) { heard.push_back({id, state}); });
  }
  void TearDown() override {
    // The Num Lock state belongs to the X server and would outlast the test that set it.
    other.num_lock(false);
    // Members die in reverse order, so heard would go before keys; dropping keys here ends the
    // callback while the list it writes to still exists.
    keys.reset();
    pump_for(20);
  }

  Chord chord(const char* text) {
    auto c = parse_chord(text);
    EXPECT_TRUE(c) << text;
    return *c;
  }

  std::unique_ptr<X11GlobalKeys> keys;
  std::vector<Heard> heard;
  OtherClient other;
};

TEST_F(GlobalKeys, ReportsPressAndReleaseEvenWhenShiftIsLetGoFirst) {
  ASSERT_TRUE(keys->grab(1, chord("Alt+Shift+Space"), "Alt+Shift+Space"));
  ASSERT_TRUE(keys->grab(2, chord("Pause"), "Pause"));
  other.key(XK_Alt_L, true);
  other.key(XK_Shift_L, true);
  other.key(XK_space, true);
  ASSERT_TRUE(pump_until([&] { return heard.size() == 1; }));
  // Shift goes up first, so Space is released with only Alt held, which no longer matches the
  // chord; the release must still be reported for id 1.
  other.key(XK_Shift_L, false);
  other.key(XK_space, false);
  other.key(XK_Alt_L, false);
  ASSERT_TRUE(pump_until([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard, (std::vector<Heard>{{1, KeyState::Pressed}, {1, KeyState::Released}}));

  // Only the grabbed chord is heard (Space alone is not); the server's key repeats while Pause is
  // held are further presses, and one release ends them.
  heard.clear();
  other.key(XK_space, true);
  other.key(XK_space, false);
  other.key(XK_Pause, true);
  // Long enough for auto-repeat to start: the size check below needs the first press, at least one
  // repeat and the release.
  pump_for(900);
  other.key(XK_Pause, false);
  // The number of repeats varies, so the wait is for a final release, not for a count.
  ASSERT_TRUE(pump_until([&] { return !heard.empty() && heard.back().state == KeyState::Released; }));
  ASSERT_GE(heard.size(), 3u);
  for (std::size_t i = 0; i + 1 < heard.size(); ++i) EXPECT_EQ(heard[i], (Heard{2, KeyState::Pressed}));
  EXPECT_EQ(heard.back(), (Heard{2, KeyState::Released}));
}

TEST_F(GlobalKeys, HearsTheChordWithNumLockOn) {
  // An X grab matches the modifier state exactly, so with Num Lock on, a grab of Ctrl+Shift+B
  // alone would miss this press.
  ASSERT_TRUE(keys->grab(7, chord("Ctrl+Shift+B"), "Ctrl+Shift+B"));
  other.num_lock(true);
  other.key(XK_Control_L, true);
  other.key(XK_Shift_L, true);
  other.key(XK_b, true);
  other.key(XK_b, false);
  other.key(XK_Shift_L, false);
  other.key(XK_Control_L, false);
  ASSERT_TRUE(pump_until([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard, (std::vector<Heard>{{7, KeyState::Pressed}, {7, KeyState::Released}}));
}

TEST_F(GlobalKeys, RefusesAChordAnotherClientHoldsAndKeepsNoneOfItsVariants) {
  // The other client holds only the Num Lock variant: the chord is still refused as a whole.
  const unsigned num = XkbKeysymToModifiers(other.dpy(), XK_Num_Lock);
  ASSERT_EQ(other.grab(XK_F9, ControlMask | num), 0);
  auto refused = keys->grab(3, chord("Ctrl+F9"), "Ctrl+F9");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the shortcut Ctrl+F9 is taken by another program");
  other.ungrab_all();
  pump_for(20);
  // Succeeds only if the refused grab gave back the variants it did get, such as plain Ctrl+F9.
  EXPECT_TRUE(other.grab_all_variants(XK_F9, ControlMask));
  other.ungrab_all();
}

TEST_F(GlobalKeys, RefusesAChordItHoldsAndFreesAChordOnUngrab) {
  ASSERT_TRUE(keys->grab(4, chord("Super+K"), "Super+K"));
  // Case does not make it a different chord, and the error quotes the text passed with this call.
  auto again = keys->grab(5, chord("super+k"), "super+k");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "the shortcut super+k is already registered");
  pump_for(20);
  EXPECT_NE(other.grab(XK_k, XkbKeysymToModifiers(other.dpy(), XK_Super_L)), 0);

  keys->ungrab(4);
  pump_for(20);
  EXPECT_TRUE(other.grab_all_variants(XK_k, XkbKeysymToModifiers(other.dpy(), XK_Super_L)));
  // Left in place, the other client's grab would take the press below and the empty list would
  // prove nothing.
  other.ungrab_all();
  // Ungrabbed: a press reaches nobody here.
  other.key(XK_Super_L, true);
  other.key(XK_k, true);
  other.key(XK_k, false);
  other.key(XK_Super_L, false);
  pump_for(100);
  EXPECT_TRUE(heard.empty());
}

TEST_F(GlobalKeys, ReleasesEveryGrabWhenDestroyed) {
  ASSERT_TRUE(keys->grab(1, chord("Pause"), "Pause"));
  keys.reset();
  pump_for(20);
  // Zero modifiers is Pause alone; destruction has to free it, as ungrab was not called.
  EXPECT_TRUE(other.grab_all_variants(XK_Pause, 0));
  other.ungrab_all();
}

}  // namespace
}  // namespace yx::platform::shortcuts
