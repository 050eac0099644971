"""Driving the floating panel in end-to-end tests and benchmarks: its windows, the database the main
window keeps, the panel's mode, and real pointer presses through the X server."""
import time

from harness import LAUNCH_TIMEOUT, run, wait_until, x_rect

DB = "sqlite:vorlane.db"
DOT = [946, 999, 28, 28]              # bottom centre of the work area (0, 0, 1920, 1040)
CARD_OF_3 = [772, 809, 377, 218]      # the brief card of three rows, at the bottom
PANEL_MODE = ("const s = document.querySelector('.vl-panel-stage');"
              "return document.body.hasAttribute('data-vl-placed') && s ? s.dataset.mode : null")


def sql(app, query, values=None):
    status, result = app.invoke("main", "plugin:sql|execute", {"db": DB, "query": query, "values": values or []})
    assert status == "ok", result


def select(app, query, values=None):
    status, rows = app.invoke("main", "plugin:sql|select", {"db": DB, "query": query, "values": values or []})
    assert status == "ok", rows
    return rows


def seed_tasks(app, titles):
    """Open tasks t0, t1, ... in this order of urgency (the first most urgent)."""
    now = "2026-03-01T09:00:00.000Z"
    for i, title in enumerate(titles):
        sql(app, "INSERT INTO task (id,title,urgency,created_at,updated_at) VALUES ($1,$2,$3,$4,$4)",
            [f"t{i}", title, 90 - i, now])


def seed_three_tasks(app):
    seed_tasks(app, [f"Task {i}" for i in range(3)])


def set_setting(app, key, value):
    sql(app, "INSERT OR REPLACE INTO settings (key,value) VALUES ($1,$2)", [key, value])


def settings(app, *keys):
    rows = select(app, "SELECT key, value FROM settings WHERE key IN (%s)" % ",".join("$%d" % (i + 1) for i in range(len(keys))),
                  list(keys))
    return {r["key"]: r["value"] for r in rows}


def windows_of(app):
    """The X ids of the main window and the panel."""
    windows = wait_until(lambda: len(app.x_windows()) == 2 and app.x_windows(), what="both windows")
    return windows["Yoxel"], windows["Yoxel panel"]


def wait_for_dot(app, panel_x, rect=DOT):
    """The panel at rest as its dot (at `rect`) after a launch. A launch on a busy machine can take a
    while to place the panel, so this waits as long as a launch's steps may take, and says where the
    panel was instead."""
    try:
        wait_until(lambda: x_rect(panel_x) == rect, timeout=LAUNCH_TIMEOUT, what="the dot")
    except AssertionError:
        raise AssertionError(f"timed out waiting for the dot at {rect}: the panel at {x_rect(panel_x)}, mode {mode(app)!r}")


def command(app, kind):
    """A panel command as the main window posts it."""
    status, _ = app.invoke("main", "plugin:event|emit", {"event": "vl://panel-command", "payload": {"kind": kind}})
    assert status == "ok"


def mode(app):
    return app.page("panel").execute(PANEL_MODE)


def click_js(app, css):
    """A script click on the panel's element (no pointer press)."""
    app.page("panel").execute("document.querySelector(arguments[0]).click()", css)


def screen_point(app, panel_x, css, dx=0.5, dy=0.5):
    """Where on the screen a point of the panel's element lies (fractions of its box)."""
    box = app.page("panel").execute(
        "const r = document.querySelector(arguments[0]).getBoundingClientRect();"
        "return [r.left, r.top, r.width, r.height];", css)
    x, y = x_rect(panel_x)[:2]
    return round(x + box[0] + box[2] * dx), round(y + box[1] + box[3] * dy)


def press_and_move(points, hold=0.05):
    """A real drag through the X server: press at the first point, move through the others, release.
    Answers when the release was made (time.time())."""
    run(["xdotool", "mousemove", str(points[0][0]), str(points[0][1])])
    time.sleep(0.2)
    run(["xdotool", "mousedown", "1"])
    time.sleep(0.2)
    for x, y in points[1:]:
        run(["xdotool", "mousemove", str(x), str(y)])
        time.sleep(hold)
    run(["xdotool", "mouseup", "1"])
    return time.time()


def click_at(x, y):
    run(["xdotool", "mousemove", str(x), str(y)])
    time.sleep(0.1)
    run(["xdotool", "click", "1"])
