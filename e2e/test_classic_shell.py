"""The classic shell in the real program: the first launch (maximized, onboarding over the Brief,
then the tour), zoom kept across restarts, the window reopening exactly where it was left, the
sidebar and the case menu driven by the pointer and the keys, and the page's two units at 125 %."""
import contextlib
import os
import subprocess
import time

from harness import SETTLED_USER, run, running, seed_settings, tray_host, wait_frame_ready, wait_until, x_rect

DB = "sqlite:vorlane.db"
TOP = "const e = document.elementFromPoint(innerWidth / 2, innerHeight / 2); return e && e.closest('[role=dialog]') " \
      "&& e.closest('[role=dialog]').getAttribute('aria-label');"
TOAST = "return (document.querySelector('.vl-toast-text') || {}).textContent || null"


def window_rows(app):
    return {r["key"]: r["value"] for r in app.select("SELECT key, value FROM settings WHERE key LIKE 'window.%'")}


def restart(app):
    """Ends the program and starts it again in the same HOME; answers the main page's driver."""
    app.stop_keeping_home(settle=0)
    app.launch()
    app.attach()
    main = app.page("main")
    wait_frame_ready(main)
    return main


@contextlib.contextmanager
def running_at_125(build, settings):
    """The program at 125 % in a 1200 x 800 window, its frame drawn and the Brief closed."""
    seed = {"uiScale": "125", "window.maximized": "false", "window.x": "0", "window.y": "0",
            "window.w": "1200", "window.h": "800", **settings}
    with running(build, prepare=lambda app: seed_settings(app, seed)) as app:
        main = app.page("main")
        wait_frame_ready(main)
        main.click(".vl-brief-begin")
        yield app, main


def main_window(app):
    return wait_until(lambda: app.x_windows().get("Yoxel"), what="the main window")


def x_geometry(app):
    """The main X window's position on the screen and its size, once it is shown."""
    wid = main_window(app)
    wait_until(lambda: app.is_mapped(wid), what="the main window shown")
    return tuple(x_rect(wid))


def is_maximized(app):
    return app.invoke("main", "plugin:window|is_maximized") == ("ok", True)


def test_first_launch_onboarding_tour_zoom_and_the_window_reopening_where_it_was(build):
    with tray_host(build), running(build) as app:
        main = app.page("main")
        wait_frame_ready(main)
        # A first start: maximized, the onboarding over the Brief.
        wait_until(lambda: is_maximized(app), what="the first window maximized")
        assert main.execute(TOP) == "Account setup"
        assert main.execute("return !!document.querySelector('[aria-label=\"Login briefing\"]')")
        main.click(".vl-onboarding-secondary")
        wait_until(lambda: not main.execute("return !!document.querySelector('.vl-onboarding')"), what="onboarding done")
        assert main.execute(TOP) == "Login briefing"
        main.click(".vl-brief-begin")
        # The tour walks the frame: step 2 rings the case list, its card to the right of it.
        wait_until(lambda: main.execute(TOP) == "Tutorial", what="the tour after the Brief")
        main.press("ArrowRight")
        spot = main.execute("""
            const nav = document.querySelector('.vl-sidebar nav').getBoundingClientRect();
            const ring = document.querySelector('.vl-tut-ring').getBoundingClientRect();
            const card = document.querySelector('.vl-tut-card').getBoundingClientRect();
            return [document.querySelector('.vl-tut-step').textContent, ring.left - nav.left, ring.width - nav.width,
                    card.left - ring.right];""")
        assert spot == ["Step 2 of 10", -6, 12, 16], spot
        main.press("Escape")
        wait_until(lambda: not main.execute("return !!document.querySelector('.vl-tut')"), what="the tour finished")
        assert app.select("SELECT key, value FROM settings WHERE key IN ('onboardingDone','tutorialDone') ORDER BY key") == [
            {"key": "onboardingDone", "value": "true"}, {"key": "tutorialDone", "value": "true"}]

        # Ctrl+= zooms with its toast, and the zoom is kept.
        main.press("Control", "=")
        wait_until(lambda: main.execute(TOAST) == "Zoom 110%", what="the zoom toast")
        assert main.execute("return document.documentElement.style.zoom") == "1.1"

        # The restarts below are of a user past onboarding: keep the panel from coming up at login,
        # which would hide the main window.
        status, _ = app.invoke("main", "plugin:sql|execute", {"db": DB, "values": [],
                               "query": "INSERT OR REPLACE INTO settings (key, value) VALUES ('panel.onLogin', 'false')"})
        assert status == "ok"

        # A maximized window keeps no rectangle yet; un-maximized, moved and resized it writes one.
        wid = main_window(app)
        run(["wmctrl", "-i", "-r", wid, "-b", "remove,maximized_vert,maximized_horz"])
        wait_until(lambda: not is_maximized(app), what="the window un-maximized")
        run(["xdotool", "windowsize", wid, "1000", "650"])
        run(["xdotool", "windowmove", wid, "150", "120"])
        placed = wait_until(lambda: (lambda g: g if g[:3] == (150, 120, 1000) else None)(x_geometry(app)),
                            what="the window moved and resized")
        # Rows of the outer position and the inner size, as the window reports them (the program's
        # own title bar and border are not in the inner size).
        outer = app.invoke("main", "plugin:window|outer_position")[1]
        inner = app.invoke("main", "plugin:window|inner_size")[1]
        assert inner["width"] < 1000 and inner["height"] < 650, inner
        want = {"window.maximized": "false", "window.x": str(outer["x"]), "window.y": str(outer["y"]),
                "window.w": str(inner["width"]), "window.h": str(inner["height"])}
        rows = wait_until(lambda: (lambda r: r if r == want else None)(window_rows(app)), what="the rows written")
        # Three restarts put the window exactly where it was, at the kept zoom.
        for _ in range(3):
            main = restart(app)
            assert x_geometry(app) == placed
            assert not is_maximized(app)
            assert main.execute("return document.documentElement.style.zoom") == "1.1"
        assert window_rows(app) == rows

        # Reduced to the taskbar, then hidden to the tray: nothing is written.
        run(["xdotool", "windowminimize", main_window(app)])
        wait_until(lambda: app.invoke("main", "plugin:window|is_minimized") == ("ok", True), what="the window iconic")
        time.sleep(0.8)
        assert window_rows(app) == rows
        run(["wmctrl", "-c", "Yoxel"])
        wait_until(lambda: not app.is_mapped(main_window(app)), what="the window hidden")
        time.sleep(0.8)
        assert window_rows(app) == rows

        # Rows that make no rectangle open maximized; a rectangle off the screen comes back onto it.
        status, _ = app.invoke("main", "plugin:sql|execute", {"db": DB, "values": [],
                               "query": "UPDATE settings SET value = 'abc' WHERE key = 'window.w'"})
        assert status == "ok"
        restart(app)
        wait_until(lambda: is_maximized(app), what="maximized for a width of abc")
        for key, value in (("window.maximized", "false"), ("window.x", "5000"), ("window.y", "4000"),
                           ("window.w", "800"), ("window.h", "600")):
            app.invoke("main", "plugin:sql|execute", {"db": DB, "values": [key, value],
                       "query": "INSERT OR REPLACE INTO settings (key, value) VALUES ($1, $2)"})
        restart(app)
        x, y, w, h = x_geometry(app)
        screen = app.invoke("main", "plugin:window|primary_monitor")[1]["size"]
        assert 0 <= x and x + w <= screen["width"] and 0 <= y and y + h <= screen["height"], ((x, y, w, h), screen)
        assert x > screen["width"] / 2 and y > 0, (x, y)  # kept near the corner it was left towards
        assert app.invoke("main", "plugin:window|inner_size")[1] == {"width": 800, "height": 600}


def test_a_window_left_against_the_screen_edges_reopens_exactly_there(build):
    """A window left against the screen's right edge and the work area's bottom (openbox keeps the
    bottom 40 px for a panel) reopens exactly there, at 100 % and at GDK_SCALE=2. Sizes are the X
    server's physical pixels."""
    for scale, size in (("1", (1000, 650)), ("2", (1000, 980))):
        with running(build, env={"GDK_SCALE": scale}, prepare=lambda app: seed_settings(app, SETTLED_USER)) as app:
            wait_frame_ready(app.page("main"))
            wid = main_window(app)
            run(["wmctrl", "-i", "-r", wid, "-b", "remove,maximized_vert,maximized_horz"])
            wait_until(lambda: not is_maximized(app), what="the window un-maximized")
            run(["xdotool", "windowsize", wid, *map(str, size)])
            width, height = wait_until(lambda: (lambda g: g[2:] if g[2] == size[0] else None)(x_geometry(app)),
                                       what="the window resized")
            corner = (1920 - width, 1040 - height)
            run(["xdotool", "windowmove", wid, *map(str, corner)])
            placed = wait_until(lambda: (lambda g: g if tuple(g[:2]) == corner else None)(x_geometry(app)),
                                what=f"the window against the edges at scale {scale}")
            outer = app.invoke("main", "plugin:window|outer_position")[1]
            wait_until(lambda: (lambda r: r.get("window.x") == str(outer["x"]) and r.get("window.y") == str(outer["y"]))(
                window_rows(app)), what="the placement written")
            restart(app)
            assert x_geometry(app) == placed, (scale, x_geometry(app), placed)


@contextlib.contextmanager
def bare_x_server():
    """An X server of the test's own with no window manager, which leaves every window exactly where
    the program puts it; commands run here (xwininfo, xdotool) see it while the block runs."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        display = ":" + numbers.readline().strip()
    desktop = os.environ["DISPLAY"]
    os.environ["DISPLAY"] = display
    try:
        yield display
    finally:
        os.environ["DISPLAY"] = desktop
        xvfb.kill()
        xvfb.wait()


def test_a_window_brought_back_onto_the_screen_keeps_its_whole_frame_on_it(build):
    """Rows of a window left partly off the screen (its monitor gone or smaller) bring it back with
    its whole frame, the program's title bar and border included, against the right and bottom edges,
    at 100 % and at GDK_SCALE=2 (where the window cannot be narrower than 820 px inside). Without a
    window manager nothing pushes a frame that hangs off the screen back onto it."""
    rows = {**SETTLED_USER, "window.maximized": "false", "window.x": "1500", "window.y": "900", "window.w": "800",
            "window.h": "600"}
    for scale, inner in (("1", {"width": 800, "height": 600}), ("2", {"width": 820, "height": 848})):
        with bare_x_server(), running(build, env={"GDK_SCALE": scale}, prepare=lambda app: seed_settings(app, rows)) as app:
            wait_frame_ready(app.page("main"))
            x, y, w, h = x_geometry(app)
            assert (x + w, y + h) == (1920, 1080), (scale, (x, y, w, h))
            assert app.invoke("main", "plugin:window|inner_size")[1] == inner


def test_sidebar_case_menu_and_the_units_at_125(build):
    with running_at_125(build, SETTLED_USER) as (app, main):
        wait_until(lambda: not main.execute("return !!document.querySelector('.vl-brief-scrim')"), what="the Brief closed")

        # A new case by the pointer, named by the keys.
        main.click(".vl-side-new")
        wait_until(lambda: main.execute("return document.activeElement.className") == "vl-side-rename", what="renaming")
        main.press(*"Garden")
        main.press("Enter")
        wait_until(lambda: main.execute(TOAST) == "Case renamed", what="the rename")
        names = "return [...document.querySelectorAll('.vl-side-cases .vl-side-name')].map(e => e.textContent)"
        assert main.execute(names) == ["Tasks", "Garden"]

        # The case menu by the right button: at 125 % its left/top are the pointer's window
        # pixels divided by 1.25, and its size was compared in window pixels too.
        main.execute("window.__menuAt = null; document.addEventListener('contextmenu', "
                     "e => window.__menuAt = [e.clientX, e.clientY], {capture: true, once: true});")
        # (The driver's own right button also sends a left click; the X server's does not.)
        app.x_click("main", ".vl-side-cases .vl-side-item:nth-child(2)", button=3)
        wait_until(lambda: main.execute("return !!document.querySelector('.vl-ctx[style*=\"left\"]:not([style*=hidden])')"),
                   what="the case menu placed")
        at = main.execute("return window.__menuAt")
        menu = main.execute("const s = document.querySelector('.vl-ctx').style; return [parseFloat(s.left), parseFloat(s.top)]")
        assert [round(v, 2) for v in menu] == [round(at[0] / 1.25, 2), round(at[1] / 1.25, 2)], (at, menu)
        inside = main.execute("const r = document.querySelector('.vl-ctx').getBoundingClientRect();"
                              "return r.right * 1.25 <= innerWidth - 8 && r.bottom * 1.25 <= innerHeight - 8;")
        assert inside
        assert main.execute("return document.activeElement.textContent") == "Make active"
        main.press("Enter")
        wait_until(lambda: main.execute(TOAST) == "Now feeding your brief", what="the case made active")

        # Keys: Enter selects the focused case, Shift+F10 opens its menu; deleting the active,
        # selected case selects and activates Tasks.
        main.execute("document.querySelector('.vl-side-cases .vl-side-item:nth-child(2)').focus()")
        main.press("Enter")
        assert main.execute("return document.querySelector('.vl-side-cases .vl-side-active .vl-side-name').textContent") == "Garden"
        main.press("Shift", "F10")
        wait_until(lambda: main.execute("return !!document.querySelector('.vl-ctx')"), what="the menu by the keys")
        main.click(".vl-menu-danger")
        wait_until(lambda: main.execute(TOAST) == "Case deleted", what="the case deleted")
        assert main.execute(names) == ["Tasks"]
        assert main.execute("return document.querySelector('.vl-side-active .vl-side-name').textContent") == "Tasks"
        assert app.select("SELECT value FROM settings WHERE key = 'activeCaseId'") == [{"value": "tasks"}]



def test_tour_card_at_125_sits_beside_its_target(build):
    with running_at_125(build, {**SETTLED_USER, "tutorialDone": "false"}) as (app, main):
        wait_until(lambda: main.execute("return !!document.querySelector('.vl-tut-card')"), what="the tour")
        for _ in range(9):
            main.press("ArrowRight")  # to the last step: the Settings entry, the card to its right
        got = main.execute("""
            const t = document.querySelector('.vl-side-settings').getBoundingClientRect();
            const ring = document.querySelector('.vl-tut-ring').getBoundingClientRect();
            const card = document.querySelector('.vl-tut-card').getBoundingClientRect();
            return [document.querySelector('.vl-tut-step').textContent, Math.round(ring.left - t.left),
                    Math.round(card.left - ring.right), card.bottom * 1.25 <= innerHeight + 0.5,
                    card.right * 1.25 <= innerWidth + 0.5];""")
        assert got == ["Step 10 of 10", -6, 16, True, True], got
