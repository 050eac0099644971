"""The floating panel in the real program: where it rests and shows (read back from the X server),
the login summon, and the global hotkeys pressed through the X server."""
import subprocess
import time

from harness import App, run, wait_until, x_rect

DB = "sqlite:vorlane.db"
DOT = [946, 999, 28, 28]              # bottom centre of the work area (0, 0, 1920, 1040)
CARD_OF_3 = [772, 809, 377, 218]      # the brief card of three rows, at the bottom
BRIEF = "return document.querySelector('[role=dialog][aria-label=\"Login briefing\"]') !== null"
PANEL_MODE = ("const s = document.querySelector('.vl-panel-stage');"
              "return document.body.hasAttribute('data-vl-placed') && s ? s.dataset.mode : null")


def sql(app, query, values=None):
    status, result = app.invoke("main", "plugin:sql|execute", {"db": DB, "query": query, "values": values or []})
    assert status == "ok", result


def seed_three_tasks(app):
    now = "2026-03-01T09:00:00.000Z"
    for i in range(3):
        sql(app, "INSERT INTO task (id,title,urgency,created_at,updated_at) VALUES ($1,$2,$3,$4,$4)",
            [f"t{i}", f"Task {i}", 90 - i, now])


def set_setting(app, key, value):
    sql(app, "INSERT OR REPLACE INTO settings (key,value) VALUES ($1,$2)", [key, value])


def reload_main(app):
    """Loads the main page again: a new page life, which reads the settings and the panel's anew."""
    main = app.page("main")
    main.execute("document.documentElement.dataset.reloaded = 'no'; location.reload()")
    wait_until(lambda: app.page("main").execute(
        "return document.readyState === 'complete' && document.documentElement.dataset.reloaded === undefined"
        " && !!document.querySelector('h1')"), timeout=20, what="the main page loaded again")


def started(build, env=None):
    app = App(build, env=env).launch()
    app.attach()
    windows = wait_until(lambda: len(app.x_windows()) == 2 and app.x_windows(), what="both windows")
    return app, windows["Yoxel"], windows["Yoxel panel"]


def test_panel_login_summon_shows_the_card_and_hides_main_unless_full_screen(build):
    app, main_x, panel_x = started(build)
    try:
        # First start: onboarding is not done, so nothing is summoned; the panel rests as its dot.
        wait_until(lambda: x_rect(panel_x) == DOT, what="the dot")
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
    finally:
        app.close()


def test_panel_places_itself_in_physical_pixels_at_scale_2(build):
    # GTK 3 on X11 places windows in logical pixels (physical / 2): odd physical values end even.
    app, main_x, panel_x = started(build, env={"GDK_SCALE": "2"})
    try:
        wait_until(lambda: x_rect(panel_x) == [932, 970, 56, 56], what="the dot at scale 2")
        assert app.invoke("main", "plugin:event|emit", {"event": "vl://panel-command", "payload": {"kind": "summon"}})[0] == "ok"
        wait_until(lambda: x_rect(panel_x) == [582, 590, 754, 436], what="the card at scale 2")
        assert app.page("panel").execute(PANEL_MODE) == "glance"
    finally:
        app.close()
