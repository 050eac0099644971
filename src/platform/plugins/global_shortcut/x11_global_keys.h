// System-wide keys on X11: a passive grab (XGrabKey) of each chord on the root window, with and
// without Caps Lock and Num Lock, and a GDK event filter that reports presses and releases of the
// grabbed keys. UI thread only: every call, and the listener, run on the GTK main loop.
//
// Releases are matched by key code, not by modifiers: a user who lets go of Shift before Space
// still ends the press. Key repeats pass through as further presses. A change of keyboard layout
// grabs every chord again with its new key code.
#pragma once

#include <gdk/gdk.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/plugins/global_shortcut/chord.h"

namespace yx::platform::shortcuts {

enum class KeyState { Pressed, Released };

class X11GlobalKeys {
 public:
  using Listener = std::function<void(std::uint64_t id, KeyState state)>;

  // Watches the default GDK display, which must be an X11 display. `listener` hears every press
  // and release of a grabbed chord, by the id it was grabbed under.
  explicit X11GlobalKeys(Listener listener);
  ~X11GlobalKeys();
  X11GlobalKeys(const X11GlobalKeys&) = delete;
  X11GlobalKeys& operator=(const X11GlobalKeys&) = delete;

  // Grabs `chord` (written `text`) under `id`. Fails, grabbing nothing, with:
  // - "the shortcut {text} is taken by another program" when another client holds any variant;
  // - "the shortcut {text} is already registered" when this object holds the same keys;
  // - "unknown key in the shortcut {text}" when the current layout has no key for it;
  // - "global shortcuts need an X11 display" on any other display.
  Status grab(std::uint64_t id, const Chord& chord, std::string_view text);

  // Releases the grab of `id`; an unknown id does nothing.
  void ungrab(std::uint64_t id);

 private:
  struct Grab {
    Chord chord;
    std::string text;
    int keycode = 0;       // 0 while the layout has no key for the chord
    unsigned mask = 0;     // X modifier mask of the chord
  };
  struct Masks {
    unsigned alt = 0, super = 0, num_lock = 0;
  };

  void read_modifier_masks();
  unsigned x_mask(unsigned modifiers) const;
  // Grabs or releases the four lock variants; answers the X error code (0 on success).
  int grab_variants(int keycode, unsigned mask);
  void ungrab_variants(int keycode, unsigned mask);
  void regrab_all();
  bool deliver(const void* xevent);

  static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent*, gpointer self);
  static void keys_changed(GdkKeymap*, gpointer self);

  Listener listener_;
  GdkDisplay* display_ = nullptr;
  bool x11_ = false;
  unsigned long root_ = 0;
  Masks masks_;
  gulong keys_changed_handler_ = 0;
  std::map<std::uint64_t, Grab> grabs_;
  std::map<int, std::uint64_t> down_;  // key code -> id of the grab its last press matched
};

}  // namespace yx::platform::shortcuts
