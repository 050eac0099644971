// Chords as pages write them: "+"-joined parts, modifiers first, one key last ("Alt+Shift+Space",
// "Pause"). Key names are those the page's recorder gives (letters, digits, "F1".."F24",
// "Numpad0".."Numpad9", "Space", "PageUp", "Pause", ...).
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace yx::platform::shortcuts {

// Modifier bits of a chord, independent of the X server's modifier mapping.
enum Modifier : unsigned {
  kCtrl = 1u << 0,
  kAlt = 1u << 1,
  kShift = 1u << 2,
  kSuper = 1u << 3,
};

struct Chord {
  unsigned modifiers = 0;  // Modifier bits
  unsigned long keysym = 0;  // the key's X keysym (layout-independent name of the key)
};

// Reads a chord. Modifier names are matched without regard to case ("Ctrl", "Control",
// "CommandOrControl", "CmdOrCtrl", "Alt", "Option", "Shift", "Super", "Meta", "Command"); the
// key must be the last part. Fails with "unknown key in the shortcut {text}" for an empty part,
// an unknown name, a chord without a key or with two keys.
Result<Chord> parse_chord(std::string_view text);

// The text of a refused chord: "the shortcut {text} is taken by another program".
std::string taken_text(std::string_view text);

}  // namespace yx::platform::shortcuts
