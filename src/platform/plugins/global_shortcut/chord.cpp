/*
 * Turns the text of a chord into modifier bits and an X keysym. parse_chord cuts the text at each
 * "+", trims and lower-cases the part, and reads the last part as the key and the parts before it
 * as modifiers. The lookup tables hold lower-case names only, so the lowering has to come before
 * the lookup. Zero is the lookups' common answer for "not found", which parse_chord turns into a
 * failure carrying the text as it was given.
 */
#include "platform/plugins/global_shortcut/chord.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace yx::platform::shortcuts {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter matters: std::tolower is undefined for a negative char, which
  // bytes outside ASCII can be.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Several spellings share one bit. "commandorcontrol" gives Ctrl here, while "command" alone gives
// Super.
unsigned modifier_named(const std::string& name) {
  static const std::array<std::pair<const char*, unsigned>, 14> kNames{{
      {"ctrl", kCtrl}, {"control", kCtrl}, {"commandorcontrol", kCtrl}, {"commandorctrl", kCtrl},
      {"cmdorcontrol", kCtrl}, {"cmdorctrl", kCtrl}, {"alt", kAlt}, {"option", kAlt}, {"opt", kAlt},
      {"shift", kShift}, {"super", kSuper}, {"meta", kSuper}, {"command", kSuper}, {"cmd", kSuper},
  }};
  for (const auto& [n, bit] : kNames)
    if (name == n) return bit;
  return 0;
}

// The named keys the recorder writes, by their lower-case names.
unsigned long named_key(const std::string& name) {
  static const std::array<std::pair<const char*, unsigned long>, 29> kKeys{{
      {"space", XK_space},         {"enter", XK_Return},         {"tab", XK_Tab},
      {"backspace", XK_BackSpace}, {"delete", XK_Delete},        {"home", XK_Home},
      {"end", XK_End},             {"pageup", XK_Page_Up},       {"pagedown", XK_Page_Down},
      {"arrowup", XK_Up},          {"arrowdown", XK_Down},       {"arrowleft", XK_Left},
      {"arrowright", XK_Right},    {"minus", XK_minus},          {"equal", XK_equal},
      {"backslash", XK_backslash}, {"backquote", XK_grave},      {"bracketleft", XK_bracketleft},
      {"bracketright", XK_bracketright}, {"semicolon", XK_semicolon}, {"quote", XK_apostrophe},
      {"comma", XK_comma},         {"period", XK_period},        {"slash", XK_slash},
      {"pause", XK_Pause},         {"scrolllock", XK_Scroll_Lock}, {"insert", XK_Insert},
      {"printscreen", XK_Print},   {"contextmenu", XK_Menu},
  }};
  for (const auto& [n, sym] : kKeys)
    if (name == n) return sym;
  return 0;
}

// 1..max from decimal digits only, else 0.
int small_number(std::string_view digits, int max) {
  // Two digits at most keep n below 100, so the sum cannot overflow however long the input is.
  if (digits.empty() || digits.size() > 2) return 0;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= max ? n : 0;
}

unsigned long keysym_for(const std::string& name) {
  if (name.size() == 1) {
    char c = name[0];
    // X numbers the letters and digits in sequence, so an offset replaces a table: "c" is XK_a +
    // 2.
    if (c >= 'a' && c <= 'z') return XK_a + (c - 'a');
    if (c >= '0' && c <= '9') return XK_0 + (c - '0');
    return 0;
  }
  // Reading name[0] needs a non-empty name, which parse_chord ensures. A lone "f" has already
  // returned as a letter; "f12" gives XK_F1 + 11, and "f25" falls through to the table and ends as
  // 0.
  if (name[0] == 'f') {
    int n = small_number(std::string_view(name).substr(1), 24);
    if (n >= 1) return XK_F1 + (n - 1);
  }
  if (name.rfind("numpad", 0) == 0 && name.size() == 7 && name[6] >= '0' && name[6] <= '9') return XK_KP_0 + (name[6] - '0');
  return named_key(name);
}

}  // namespace

std::string taken_text(std::string_view text) { return "the shortcut " + std::string(text) + " is taken by another program"; }

Result<Chord> parse_chord(std::string_view text) {
  auto refuse = [&] { return fail("unknown key in the shortcut " + std::string(text)); };
  Chord chord;
  std::string_view rest = text;
  bool last = false;
  while (!last) {
    auto plus = rest.find('+');
    last = plus == std::string_view::npos;
    const std::string part = lower(trim(rest.substr(0, plus)));
    if (!last) rest.remove_prefix(plus + 1);
    // Catches an empty text, "Ctrl+" and "Ctrl++A" alike.
    if (part.empty()) return refuse();
    if (!last) {
      unsigned bit = modifier_named(part);
      if (bit == 0) return refuse();
      // For "Alt+Shift+Space" the bits add up to 2 | 4 = 6 before "space" is read as the key. A
      // repeated modifier changes nothing.
      chord.modifiers |= bit;
      continue;
    }
    chord.keysym = keysym_for(part);
    if (chord.keysym == 0) return refuse();
  }
  return chord;
}

}  // namespace yx::platform::shortcuts
