// Reading chords as the page writes them.
#include "platform/plugins/global_shortcut/chord.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace yx::platform::shortcuts {
namespace {

// One accepted chord: its text, the modifier bits combined, and the X keysym of its single key.
struct Case {
  const char* text;
  unsigned modifiers;
  unsigned long keysym;
};

class ReadsChord : public ::testing::TestWithParam<Case> {};

TEST_P(ReadsChord, IntoModifiersAndKey) {
  auto chord = parse_chord(GetParam().text);
  ASSERT_TRUE(chord) << chord.error();
  EXPECT_EQ(chord->modifiers, GetParam().modifiers);
  EXPECT_EQ(chord->keysym, GetParam().keysym);
}

// Names are read without regard to case or to spaces around the plus, and some have aliases:
// Option is Alt, CommandOrControl is Ctrl. A letter gives its lowercase keysym even when written
// as a capital, with Shift present only as a modifier bit.
INSTANTIATE_TEST_SUITE_P(
    Chords, ReadsChord,
    ::testing::Values(Case{"Alt+Shift+Space", kAlt | kShift, XK_space}, Case{"Pause", 0, XK_Pause},
                      Case{"Ctrl+Shift+Super+B", kCtrl | kShift | kSuper, XK_b}, Case{"ctrl + k", kCtrl, XK_k},
                      Case{"CommandOrControl+Shift+7", kCtrl | kShift, XK_7}, Case{"F24", 0, XK_F24},
                      Case{"Alt+F1", kAlt, XK_F1}, Case{"Shift+Numpad0", kShift, XK_KP_0},
                      Case{"Ctrl+PageDown", kCtrl, XK_Page_Down}, Case{"Ctrl+Quote", kCtrl, XK_apostrophe},
                      Case{"Super+Backquote", kSuper, XK_grave}, Case{"PrintScreen", 0, XK_Print},
                      Case{"ContextMenu", 0, XK_Menu}, Case{"Option+Enter", kAlt, XK_Return}));

class RefusesChord : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusesChord, AsUnknownKey) {
  auto chord = parse_chord(GetParam());
  ASSERT_FALSE(chord);
  // The error quotes the text exactly as it was written.
  EXPECT_EQ(chord.error(), std::string("unknown key in the shortcut ") + GetParam());
}

// A chord is zero or more known modifiers followed by exactly one key. Refused here are missing
// keys, empty parts, unknown modifiers, a modifier after the key, two keys, and numbers just out
// of range such as F0 and F25.
INSTANTIATE_TEST_SUITE_P(Chords, RefusesChord,
                         ::testing::Values("", "Shift", "Ctrl+", "+K", "Ctrl++K", "Hyper+K", "K+Ctrl", "F25", "F0",
                                           "Numpad10", "Ctrl+Shift+Space+K", "AltGr+K", "Ctrl+é"));

TEST(TakenText, NamesTheChord) {
  EXPECT_EQ(taken_text("Alt+Shift+Space"), "the shortcut Alt+Shift+Space is taken by another program");
}

}  // namespace
}  // namespace yx::platform::shortcuts
