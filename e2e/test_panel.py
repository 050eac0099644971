"""The floating panel in the real program: where it rests and shows (read back from the X server),
the login summon, and the global hotkeys pressed through the X server."""
import contextlib
import ctypes
import time

from harness import hotkeys_registered, reload_main, run, running, toasts_seen, tray_host, wait_until, x_rect
from panel_page import CARD_OF_3, DOT, PANEL_MODE, command, seed_three_tasks, set_setting, wait_for_dot, windows_of
from resizable_screen import resizable_screen, resize

BRIEF = "return document.querySelector('[role=dialog][aria-label=\"Login briefing\"]') !== null"


# Records each panel command reaching the panel page, with its arrival time on the page's clock.
RECORD_COMMANDS = (
    "const done = arguments[0]; const I = window.__YX_INTERNALS__; window.__commands = [];"
    "const h = I.transformCallback(e => window.__commands.push([e.payload.kind, Date.now() / 1000]));"
    "I.invoke('plugin:event|listen', {event: 'vl://panel-command', target: {kind: 'Any'}, handler: h}).then(done);")


class KeyHolder:
    """Another program holding a key on the X server (every lock variant of a plain press)."""

    def __init__(self, keysym_name):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                               ctypes.c_int, ctypes.c_int]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # Xlib's default handler would end this process on a refused grab; the caller checks instead.
        self.errors = []
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self._handler = handler_type(lambda dpy, event: self.errors.append(event) or 0)
        x.XSetErrorHandler(self._handler)
        self.x = x
        self.dpy = x.XOpenDisplay(None)
        code = x.XKeysymToKeycode(self.dpy, x.XStringToKeysym(keysym_name.encode()))
        root = x.XDefaultRootWindow(self.dpy)
        for mods in (0, 2, 16, 18):  # none, Caps Lock, Num Lock (Mod2), both
            x.XGrabKey(self.dpy, code, mods, root, 0, 1, 1)
        x.XSync(self.dpy, 0)

    def close(self):
        self.x.XCloseDisplay(self.dpy)


def test_panel_login_summon_shows_the_card_and_hides_main_unless_full_screen(build):
    with running(build) as app:
        main_x, panel_x = windows_of(app)
        # First start: onboarding is not done, so nothing is summoned; the panel rests as its dot.
        wait_for_dot(app, panel_x)
        assert app.page("panel").execute(PANEL_MODE) == "dot"
        assert app.is_mapped(main_x) and app.page("main").execute(BRIEF)
        seed_three_tasks(app)
        set_setting(app, "onboardingDone", "true")

        # A full-screen window is active (here the main window itself): no summon.
        run(["wmctrl", "-F", "-r", "Yoxel", "-b", "add,fullscreen"])
        run(["wmctrl", "-F", "-a", "Yoxel"])
        wait_until(lambda: "FULLSCREEN" in run(["xprop", "-id", main_x, "_NET_WM_STATE"]).stdout, what="main full screen")
        reload_main(app)
        time.sleep(2.5)  # longer than the summon's wait
        assert app.is_mapped(main_x) and app.page("main").execute(BRIEF)
        assert x_rect(panel_x) == DOT

        # Not full screen: the card comes up without taking the focus, the Brief closes, main hides.
        run(["wmctrl", "-F", "-r", "Yoxel", "-b", "remove,fullscreen"])
        wait_until(lambda: "FULLSCREEN" not in run(["xprop", "-id", main_x, "_NET_WM_STATE"]).stdout, what="main windowed")
        reload_main(app)
        wait_until(lambda: not app.is_mapped(main_x), what="main hidden by the login summon")
        wait_until(lambda: x_rect(panel_x) == CARD_OF_3, what="the card of three rows")
        assert app.page("panel").execute(PANEL_MODE) == "glance"
        assert not app.page("main").execute(BRIEF)
        assert run(["xdotool", "getactivewindow"]).stdout.strip() != panel_x


def test_panel_places_itself_in_physical_pixels_at_scale_2(build):
    # GTK 3 on X11 places windows in logical pixels (physical / 2): odd physical values end even.
    with running(build, env={"GDK_SCALE": "2"}) as app:
        main_x, panel_x = windows_of(app)
        wait_for_dot(app, panel_x, [932, 970, 56, 56])
        assert app.invoke("main", "plugin:event|emit", {"event": "vl://panel-command", "payload": {"kind": "summon"}})[0] == "ok"
        wait_until(lambda: x_rect(panel_x) == [582, 590, 754, 436], what="the card at scale 2")
        assert app.page("panel").execute(PANEL_MODE) == "glance"


def test_panel_follows_a_change_of_the_screen_size(build):
    with resizable_screen(), running(build) as app:
        main_x, panel_x = windows_of(app)
        wait_for_dot(app, panel_x)
        # 1280 x 720, the work area (0, 0, 1280, 680): the dot at rest goes to its new bottom centre
        # by itself, and the first card comes up at the new bottom anchor.
        resize(1280, 720)
        wait_until(lambda: x_rect(panel_x) == [626, 639, 28, 28], what="the dot at the new bottom centre")
        command(app, "summon")
        wait_until(lambda: x_rect(panel_x) == [452, 449, 377, 218], what="the card at the new bottom anchor")


def test_panel_hotkeys_toggle_the_card_and_a_hold_dictates(build):
    with tray_host(build), running(build) as app, contextlib.ExitStack() as cleanup:
        main_x, panel_x = windows_of(app)
        wait_for_dot(app, panel_x)
        seed_three_tasks(app)
        # Dictation off: a press toggles. The reload also shows that a page's registrations end with
        # it: the new page registers the same chords again.
        set_setting(app, "panel.dictation", "false")
        reload_main(app)
        hotkeys_registered(app)
        run(["xdotool", "key", "Pause"])
        wait_until(lambda: x_rect(panel_x) == CARD_OF_3, what="the card called up by Pause")
        assert run(["xdotool", "getactivewindow"]).stdout.strip() != panel_x
        run(["xdotool", "key", "alt+shift+space"])
        wait_until(lambda: x_rect(panel_x) == DOT, what="the card put away by Alt+Shift+Space")

        # Dictation on, with the main window hidden (where its timers must keep their times): a tap
        # toggles once no second tap came, at least 300 ms after the release.
        set_setting(app, "panel.dictation", "true")
        reload_main(app)
        hotkeys_registered(app)
        run(["wmctrl", "-F", "-c", "Yoxel"])
        wait_until(lambda: not app.is_mapped(main_x), what="main hidden")
        panel = app.page("panel")
        panel.execute_async(RECORD_COMMANDS)
        # A tap is a press and its release in one xdotool call: two calls are two processes, and on a
        # busy machine the second can start more than the 250 ms after the press that make it a hold.
        # The time is read before the call, so a slow xdotool only makes the measured wait longer.
        released = time.time()
        run(["xdotool", "keydown", "Pause", "keyup", "Pause"])
        wait_until(lambda: app.page("panel").execute("return window.__commands.length") == 1, what="the tap's toggle")
        kind, arrived = app.page("panel").execute("return window.__commands[0]")
        assert kind == "toggle"
        assert arrived - released >= 0.25, arrived - released
        wait_until(lambda: x_rect(panel_x) == CARD_OF_3, what="the card called up by a tap")

        # A 600 ms hold records while held.
        run(["xdotool", "keydown", "Pause"])
        time.sleep(0.6)
        run(["xdotool", "keyup", "Pause"])
        wait_until(lambda: len(app.page("panel").execute("return window.__commands")) == 3, what="the hold's commands")
        assert [k for k, _ in app.page("panel").execute("return window.__commands")] == \
            ["toggle", "dictate-start", "dictate-stop"]

        # Another program holds Pause: the main window says so. (The panel is off while it takes the
        # key: until then this program holds it.)
        set_setting(app, "panel.enabled", "false")
        reload_main(app)
        wait_until(lambda: app.invoke("main", "plugin:global-shortcut|is_registered", {"shortcut": "Pause"})
                   == ("ok", False), what="the hotkeys released while the panel is off")
        holder = KeyHolder("Pause")
        cleanup.callback(holder.close)
        assert holder.errors == []
        set_setting(app, "panel.enabled", "true")
        reload_main(app, watch_toasts=True)
        wait_until(lambda: "Shortcut unavailable: Pause — another app owns it." in toasts_seen(app),
                   what="the toast naming the taken chord")
