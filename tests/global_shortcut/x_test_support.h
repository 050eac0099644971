// Test support for global shortcuts on a private X server: pumping the GTK main loop, and another
// client of the same server that types keys and holds grabs of its own.
#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtk/gtk.h>

#undef Status  // Xlib's macro would hide yx::Status

#include <array>
#include <chrono>
#include <functional>

namespace yx::platform::shortcuts::xsupport {

// Runs the main loop until `done` holds or `ms` pass; answers `done()`.
inline bool pump_until(const std::function<bool()>& done, int ms = 3000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < end) {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return done();
}

inline void pump_for(int ms) {
  pump_until([] { return false; }, ms);
}

// Another client of the same X server: types keys and holds grabs of its own.
class OtherClient {
 public:
  OtherClient() : dpy_(XOpenDisplay(nullptr)) {}
  ~OtherClient() {
    if (dpy_) XCloseDisplay(dpy_);
  }
  Display* dpy() const { return dpy_; }
  int code(KeySym sym) const { return XKeysymToKeycode(dpy_, sym); }

  void key(KeySym sym, bool down) {
    XTestFakeKeyEvent(dpy_, code(sym), down ? True : False, CurrentTime);
    XSync(dpy_, False);
  }
  void num_lock(bool on) {
    const unsigned mask = XkbKeysymToModifiers(dpy_, XK_Num_Lock);
    XkbLockModifiers(dpy_, XkbUseCoreKbd, mask, on ? mask : 0);
    XSync(dpy_, False);
  }
  // Grabs one exact key combination on the root window; answers the X error code (0 when granted).
  int grab(KeySym sym, unsigned mods) {
    last_error_ = 0;
    auto old = XSetErrorHandler(&OtherClient::on_error);
    XGrabKey(dpy_, code(sym), mods, DefaultRootWindow(dpy_), False, GrabModeAsync, GrabModeAsync);
    XSync(dpy_, False);
    XSetErrorHandler(old);
    return last_error_;
  }
  // Grabs the combination with every lock variant; true when all were granted.
  bool grab_all_variants(KeySym sym, unsigned mods) {
    const unsigned num = XkbKeysymToModifiers(dpy_, XK_Num_Lock);
    for (unsigned lock : std::array<unsigned, 4>{0u, LockMask, num, LockMask | num})
      if (grab(sym, mods | lock) != 0) return false;
    return true;
  }
  void ungrab_all() {
    XUngrabKey(dpy_, AnyKey, AnyModifier, DefaultRootWindow(dpy_));
    XSync(dpy_, False);
  }

 private:
  static int on_error(Display*, XErrorEvent* e) {
    last_error_ = e->error_code;
    return 0;
  }
  static inline int last_error_ = 0;
  Display* dpy_;
};

}  // namespace yx::platform::shortcuts::xsupport
