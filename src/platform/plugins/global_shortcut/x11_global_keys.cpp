/*
 * Grabs chords on the X root window and reports their presses and releases to one listener. grab
 * turns a chord into a key code and modifier mask under the current keyboard mapping and stores
 * both in grabs_. GDK hands X events to filter, and deliver matches presses against grabs_ and
 * releases against down_, which remembers the id each held key was pressed for. When the mapping
 * changes, regrab_all works out codes and masks afresh. Without an X11 display nothing is hooked
 * up and grab refuses, so grabs_ stays empty.
 */
#include "platform/plugins/global_shortcut/x11_global_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#undef Status  // Xlib's macro would hide yx::Status

#include <array>
#include <cstdio>

namespace yx::platform::shortcuts {

namespace {

Display* xdisplay(GdkDisplay* display) { return GDK_DISPLAY_XDISPLAY(display); }

}  // namespace

X11GlobalKeys::X11GlobalKeys(Listener listener) : listener_(std::move(listener)), display_(gdk_display_get_default()) {
  x11_ = display_ && GDK_IS_X11_DISPLAY(display_);
  if (!x11_) return;
  Display* dpy = xdisplay(display_);
  root_ = DefaultRootWindow(dpy);
  // Without detectable auto-repeat a held key arrives as press/release pairs, which would read as taps.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(dpy, True, &supported);
  read_modifier_masks();
  // A null window makes GDK pass events of all windows through the filter, including those on the
  // root window, which is not one of the program's own.
  gdk_window_add_filter(nullptr, filter, this);
  keys_changed_handler_ = g_signal_connect(gdk_keymap_get_for_display(display_), "keys-changed", G_CALLBACK(keys_changed), this);
}

X11GlobalKeys::~X11GlobalKeys() {
  // Without X11 the constructor installed nothing. Otherwise the filter and the signal handler
  // hold a bare pointer to this object and must be gone before it is.
  if (!x11_) return;
  for (const auto& [id, g] : grabs_)
    if (g.keycode != 0) ungrab_variants(g.keycode, g.mask);
  gdk_window_remove_filter(nullptr, filter, this);
  g_signal_handler_disconnect(gdk_keymap_get_for_display(display_), keys_changed_handler_);
}

// Which of Mod1..Mod5 carry Alt, Super and Num Lock follows the server's modifier mapping.
void X11GlobalKeys::read_modifier_masks() {
  Display* dpy = xdisplay(display_);
  // Cleared first because regrab_all runs this again, and the tests below keep the first bit
  // found.
  masks_ = {};
  XModifierKeymap* map = XGetModifierMapping(dpy);
  const KeyCode alt_l = XKeysymToKeycode(dpy, XK_Alt_L), alt_r = XKeysymToKeycode(dpy, XK_Alt_R);
  const KeyCode super_l = XKeysymToKeycode(dpy, XK_Super_L), super_r = XKeysymToKeycode(dpy, XK_Super_R);
  const KeyCode num_lock = XKeysymToKeycode(dpy, XK_Num_Lock);
  // The map has a row of max_keypermod codes for each modifier, and the row index is also the bit
  // number: Mod4 is row 6, so its bit is 1 << 6 = 64.
  for (int mod = Mod1MapIndex; mod <= Mod5MapIndex; ++mod) {
    for (int k = 0; k < map->max_keypermod; ++k) {
      KeyCode code = map->modifiermap[mod * map->max_keypermod + k];
      // Zero marks an empty slot, but XKeysymToKeycode also answers 0 for a key the layout lacks.
      // Without this skip the two would match.
      if (code == 0) continue;
      const unsigned bit = 1u << mod;
      if (!masks_.alt && (code == alt_l || code == alt_r)) masks_.alt = bit;
      if (!masks_.super && (code == super_l || code == super_r)) masks_.super = bit;
      if (!masks_.num_lock && code == num_lock) masks_.num_lock = bit;
    }
  }
  XFreeModifiermap(map);
  // A mask left at zero would turn Alt+P into a grab of plain P, so the customary bits stand in.
  if (!masks_.alt) masks_.alt = Mod1Mask;
  if (!masks_.super) masks_.super = Mod4Mask;
  if (!masks_.num_lock) masks_.num_lock = Mod2Mask;
}

unsigned X11GlobalKeys::x_mask(unsigned modifiers) const {
  unsigned mask = 0;
  if (modifiers & kCtrl) mask |= ControlMask;
  if (modifiers & kShift) mask |= ShiftMask;
  if (modifiers & kAlt) mask |= masks_.alt;
  if (modifiers & kSuper) mask |= masks_.super;
  return mask;
}

int X11GlobalKeys::grab_variants(int keycode, unsigned mask) {
  Display* dpy = xdisplay(display_);
  // X matches a grab's modifiers exactly, so a single grab would go deaf once Caps Lock or Num
  // Lock is on. For Alt+Shift with Alt on Mod1 and Num Lock on Mod2, the masks are 9, 11, 25 and
  // 27.
  const std::array<unsigned, 4> locks{0u, LockMask, masks_.num_lock, LockMask | masks_.num_lock};
  // A refused grab is reported later as an X error, which GDK would by default treat as fatal.
  // Popping the trap waits for the server and gives the error code.
  gdk_x11_display_error_trap_push(display_);
  for (unsigned lock : locks) XGrabKey(dpy, keycode, mask | lock, root_, False, GrabModeAsync, GrabModeAsync);
  return gdk_x11_display_error_trap_pop(display_);
}

void X11GlobalKeys::ungrab_variants(int keycode, unsigned mask) {
  Display* dpy = xdisplay(display_);
  // Must use the same num_lock mask as the grab did, so masks_ may not change while grabs are
  // held.
  const std::array<unsigned, 4> locks{0u, LockMask, masks_.num_lock, LockMask | masks_.num_lock};
  gdk_x11_display_error_trap_push(display_);
  for (unsigned lock : locks) XUngrabKey(dpy, keycode, mask | lock, root_);
  gdk_x11_display_error_trap_pop_ignored(display_);
}

Status X11GlobalKeys::grab(std::uint64_t id, const Chord& chord, std::string_view text) {
  if (!x11_) return fail("global shortcuts need an X11 display");
  const int keycode = XKeysymToKeycode(xdisplay(display_), chord.keysym);
  if (keycode == 0) return fail("unknown key in the shortcut " + std::string(text));
  const unsigned mask = x_mask(chord.modifiers);
  for (const auto& [other, g] : grabs_)
    if (g.keycode == keycode && g.mask == mask) return fail("the shortcut " + std::string(text) + " is already registered");
  if (grab_variants(keycode, mask) != 0) {
    // Another client holds at least one variant: none of ours may stay.
    ungrab_variants(keycode, mask);
    return fail(taken_text(text));
  }
  grabs_[id] = Grab{chord, std::string(text), keycode, mask};
  return {};
}

void X11GlobalKeys::ungrab(std::uint64_t id) {
  auto it = grabs_.find(id);
  if (it == grabs_.end()) return;
  if (it->second.keycode != 0) ungrab_variants(it->second.keycode, it->second.mask);
  // Forgets a key still held for this id, so that its release is not reported after the grab has
  // ended.
  for (auto d = down_.begin(); d != down_.end();) d = d->second == id ? down_.erase(d) : std::next(d);
  grabs_.erase(it);
}

void X11GlobalKeys::regrab_all() {
  // Old grabs are all released before new ones are made: a chord's new key code may be another's
  // old one, and a later ungrab would take it away again. This also has to precede
  // read_modifier_masks, since ungrabbing needs the old num_lock mask.
  for (auto& [id, g] : grabs_)
    if (g.keycode != 0) ungrab_variants(g.keycode, g.mask);
  down_.clear();
  read_modifier_masks();
  for (auto& [id, g] : grabs_) {
    g.mask = x_mask(g.chord.modifiers);
    g.keycode = XKeysymToKeycode(xdisplay(display_), g.chord.keysym);
    if (g.keycode != 0 && grab_variants(g.keycode, g.mask) != 0) {
      ungrab_variants(g.keycode, g.mask);
      // The entry stays with code 0, which holds no grab and matches no key, so the next keyboard
      // change tries it again.
      g.keycode = 0;
    }
    if (g.keycode == 0)
      std::fprintf(stderr, "global shortcut %s could not be grabbed after a keyboard change\n", g.text.c_str());
  }
}

bool X11GlobalKeys::deliver(const void* xevent) {
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event->type != KeyPress && event->type != KeyRelease) return false;
  const XKeyEvent& key = event->xkey;
  if (key.window != root_) return false;
  const int keycode = static_cast<int>(key.keycode);
  if (event->type == KeyRelease) {
    auto it = down_.find(keycode);
    if (it == down_.end()) return false;
    const std::uint64_t id = it->second;
    // The id is copied and the entry erased before the listener runs, so a listener that calls
    // ungrab does not disturb this step.
    down_.erase(it);
    listener_(id, KeyState::Released);
    return true;
  }
  const unsigned state = key.state & ~(LockMask | masks_.num_lock);
  for (const auto& [id, g] : grabs_) {
    // Bits outside the four chord modifiers, such as held mouse buttons, are ignored. With Num
    // Lock on Mod2, Alt+Shift arrives as 25 and is compared as 9.
    if (g.keycode != keycode || g.mask != (state & (ShiftMask | ControlMask | masks_.alt | masks_.super))) continue;
    down_[keycode] = id;
    listener_(id, KeyState::Pressed);
    return true;
  }
  return false;
}

GdkFilterReturn X11GlobalKeys::filter(GdkXEvent* xevent, GdkEvent*, gpointer self) {
  // An event that was reported goes no further in GDK; others continue to the program's windows.
  return static_cast<X11GlobalKeys*>(self)->deliver(xevent) ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}

void X11GlobalKeys::keys_changed(GdkKeymap*, gpointer self) { static_cast<X11GlobalKeys*>(self)->regrab_all(); }

}  // namespace yx::platform::shortcuts
