"""The day planner, the calendar, the review pages and the matrix in the real program. Drags go
through the X server: the blocks' pointer drags with their capture and edge scrolling, and the
native drags of pool rows and matrix cards (WebDriver's pointer actions start an HTML drag here but
never drop it). Results are read from the database. The planner's drags run at 100 % and again at
150 %; the calendar's month cells are measured at two window heights; the review pages and the
matrix are checked on both sides of their breakpoints."""
import contextlib
import time
from datetime import datetime, timedelta, timezone

from harness import SETTLED_USER, main_after_brief, reload_main, run, running, seed_settings, wait_frame_ready, wait_until
from xpointer import HtmlDrag, page_origin, x_glide, x_move

DB = "sqlite:vorlane.db"
COLUMNS = ("id,title,category,urgency,importance,status,checkin_count,calendar_bound,source,created_at,updated_at,"
           "case_id,flag,structuring,ai_new,sort_order,parent_id,kind,brief_pinned,keep_private,planned_at,planned_mins,"
           "due_at,checkin_at")
INSERT = (f"INSERT INTO task ({COLUMNS}) VALUES ($1,$2,'other',$3,$4,$5,0,0,'manual',$6,$6,'tasks',0,'none',0,"
          "$7,NULL,'task',0,0,$8,$9,$10,$11)")
TOAST = "return (document.querySelector('.vl-toast-text') || {}).textContent || null"
ZOOM = "return parseFloat(document.documentElement.style.zoom) || 1"


def iso(at):
    return at.astimezone(timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.000Z")


def today_at(hour, minute=0, days=0):
    """A local time today (or `days` later), as the ISO UTC text tasks store."""
    now = datetime.now().astimezone()
    return iso(now.replace(hour=hour, minute=minute, second=0, microsecond=0) + timedelta(days=days))


def seed_tasks(app, rows, ready_css):
    """Tasks of the case "tasks": (id, title, status, planned_at, planned_mins) or a dict of extra
    columns; then a fresh page life past the Brief."""
    created = iso(datetime.now().astimezone() - timedelta(hours=1))
    for row in rows:
        r = {"urgency": 45, "importance": 55, "status": "open", "sort": None, "planned": None, "mins": None,
             "due": None, "checkin": None, **row}
        status, reply = app.invoke("main", "plugin:sql|execute", {"db": DB, "query": INSERT, "values": [
            r["id"], r["title"], r["urgency"], r["importance"], r["status"], created, r["sort"], r["planned"], r["mins"],
            r["due"], r["checkin"]]})
        assert status == "ok", reply
    reload_main(app)
    main = main_after_brief(app, ready_css, "the seeded page")
    return main


@contextlib.contextmanager
def program(build, width, height, ui_scale=100, settings=None):
    seed = {**SETTLED_USER, "uiScale": str(ui_scale), "window.maximized": "false", "window.x": "0", "window.y": "0",
            "window.w": str(width), "window.h": str(height), **(settings or {})}
    with running(build, prepare=lambda app: seed_settings(app, seed)) as app:
        wait_frame_ready(app.page("main"))
        yield app


# --- the pointer through the X server -------------------------------------------------------------

# A point of an element in window pixels: its box is in page units, which the page's zoom scales.
POINT = ("const r = document.querySelector(arguments[0]).getBoundingClientRect(); const z = " + ZOOM[7:] + ";"
         "return [(r.left + r.width * arguments[1]) * z, (r.top + r.height * arguments[2]) * z];")
# The grid's point at minute arguments[0] of the day, over its blocks' column.
GRID_AT = ("const g = document.querySelector('.vl-grid'); const r = g.getBoundingClientRect(); const z = " + ZOOM[7:] + ";"
           "const h = parseFloat(g.style.getPropertyValue('--vl-hour'));"
           "return [(r.left + 55 + (r.width - 55) * 0.6) * z, (r.top + arguments[0] * h / 60) * z];")


def screen(origin, point):
    return round(origin[0] + point[0]), round(origin[1] + point[1])


def pointer_drag(start, end, hold_until=None, what=None):
    """A press at `start`, a glide to `end` (resting there until `hold_until()` holds) and the
    release."""
    x_move(*start)
    run(["xdotool", "mousedown", "1"])
    x_glide(start, end)
    if hold_until:
        wait_until(hold_until, what=what)
    run(["xdotool", "mouseup", "1"])


def native_drag(main, origin, start, end):
    """An HTML drag: a press past the threshold, a glide, and the release once the page accepted the
    drag at `end`."""
    drag = HtmlDrag(main, origin)
    drag.glide(drag.press(start), end)
    assert drag.release(lambda: end)["dropped"], f"the drag to {end} ended without a drop"


# --- the planner ------------------------------------------------------------------------------------

def slot(app, task_id):
    """A task's planned local start as HH:MM (or None) and its length."""
    row = app.select("SELECT planned_at, planned_mins FROM task WHERE id = $1", [task_id])[0]
    if row["planned_at"] is None:
        return None, row["planned_mins"]
    at = datetime.strptime(row["planned_at"], "%Y-%m-%dT%H:%M:%S.%fZ").replace(tzinfo=timezone.utc).astimezone()
    return at.strftime("%H:%M"), row["planned_mins"]


def wait_slot(app, task_id, expected):
    wait_until(lambda: slot(app, task_id) == expected, timeout=5, what=f"{task_id} planned {expected} (is {slot(app, task_id)})")


def show_from(main, hour):
    """Scrolls the planner so that `hour` is at the top of its port."""
    main.execute("const g = document.querySelector('.vl-grid');"
                 "document.querySelector('.vl-grid-port').scrollTop = arguments[0] * parseFloat(g.style.getPropertyValue('--vl-hour'));",
                 hour)
    time.sleep(0.1)


def planner_drags(app, main, pool_task, block, hour_from):
    """Plans a pool task by a native drag, moves a block by its body, resizes it by both grips and
    drags it into the port's lower edge, which scrolls the grid under the still pointer."""
    show_from(main, 8)
    if main.execute("return document.querySelector('.vl-rail-body').dataset.pool") == "shut":
        main.click(".vl-pool-handle")
    origin = page_origin(app, main)
    row = f'.vl-pool-row[data-task-id="{pool_task}"]'
    main.execute(f"document.querySelector('{row}').scrollIntoView({{block: 'nearest'}})")
    native_drag(main, origin, screen(origin, main.execute(POINT, row, 0.3, 0.5)),
                screen(origin, main.execute(GRID_AT, 13 * 60 + 5)))
    wait_slot(app, pool_task, ("13:00", 30))
    wait_until(lambda: main.execute(TOAST) == "Planned", what="the toast Planned")

    start = hour_from * 60
    at = lambda minute: screen(origin, main.execute(GRID_AT, minute))
    # The body: two hours down.
    show_from(main, hour_from - 1)
    pointer_drag(at(start + 10), at(start + 130))
    wait_slot(app, block, (f"{hour_from + 2:02d}:00", 30))
    start += 120
    # The bottom grip one hour down, the top grip half an hour up.
    pointer_drag(at(start + 29), at(start + 89))
    wait_slot(app, block, (f"{hour_from + 2:02d}:00", 90))
    pointer_drag(at(start + 1), at(start - 29))
    wait_slot(app, block, (f"{hour_from + 1:02d}:30", 120))
    start -= 30
    # Into the lower edge: the grid scrolls by itself while the pointer rests, and the block with it.
    show_from(main, hour_from - 1)
    port = main.execute("const p = document.querySelector('.vl-grid-port'); return p.scrollTop")
    bottom = screen(origin, main.execute(POINT, ".vl-grid-port", 0.5, 1.0))
    scrolled_by = lambda: main.execute("return document.querySelector('.vl-grid-port').scrollTop") - port
    pointer_drag(at(start + 10), (at(start + 10)[0], bottom[1] - 4), hold_until=lambda: scrolled_by() > 100,
                 what="the grid scrolled under the still pointer")
    scrolled = scrolled_by()
    assert scrolled > 100, scrolled
    visible_hours = main.execute("const p = document.querySelector('.vl-grid-port'); const g = document.querySelector('.vl-grid');"
                                 "return p.clientHeight / parseFloat(g.style.getPropertyValue('--vl-hour'))")
    moved_to = wait_until(lambda: slot(app, block)[0] != f"{hour_from + 1:02d}:30" and slot(app, block)[0], what="the block moved")
    moved = int(moved_to[:2]) * 60 + int(moved_to[3:])
    # Where the still pointer would have put the start without the scroll (grabbed 10 minutes in);
    # the scroll takes it at least an hour further, or to the day's last start for its two hours.
    unscrolled = (hour_from - 1) * 60 + visible_hours * 60 - 10
    assert moved >= min(unscrolled + 60, 24 * 60 - 120), (moved_to, visible_hours)
    assert slot(app, block)[1] == 120


def test_day_planner_drags_at_100_and_150(build):
    with program(build, 1400, 900) as app:
        main = seed_tasks(app, [
            {"id": "p", "title": "Call the garage"},
            {"id": "q", "title": "Book tickets"},
            {"id": "b", "title": "Write report", "planned": today_at(9), "mins": 30},
            {"id": "c", "title": "Gym", "planned": today_at(3), "mins": 30},
        ], ".vl-grid .vl-ev")
        assert main.execute("return document.querySelector('.vl-grid-port').getAttribute('aria-label')") == "Day planner"
        planner_drags(app, main, "p", "b", 9)

        # Ctrl+= five times: 150 %, and the same gestures again.
        for _ in range(5):
            main.press("Control", "=")
        wait_until(lambda: main.execute(ZOOM) == 1.5, what="the page at 150 %")
        wait_until(lambda: main.execute(TOAST) == "Zoom 150%", what="the zoom toast")
        planner_drags(app, main, "q", "c", 3)


# --- the calendar, the review pages and the matrix -----------------------------------------------

def resize_inner(app, main, width, height):
    """Sizes the main window so that its page is `width` x `height` window pixels. The X window is
    larger than the page by what is drawn around the web view; that margin is measured while the
    page matches the window's present size (each call ends so)."""
    wid = app.x_windows()["Yoxel"]
    inner = main.execute("return [innerWidth, innerHeight]")
    geometry = run(["xdotool", "getwindowgeometry", wid]).stdout.split("Geometry:")[1].split()[0]
    outer_w, outer_h = (int(v) for v in geometry.split("x"))
    run(["xdotool", "windowsize", wid, str(outer_w + width - inner[0]), str(outer_h + height - inner[1])])
    wait_until(lambda: main.execute("return [innerWidth, innerHeight]") == [width, height],
               what=f"the page {width} x {height} (from {inner} in a window {outer_w} x {outer_h})")


def open_destination(main, name, ready_css):
    main.execute("[...document.querySelectorAll('.vl-side-builtin')].find(e => "
                 "e.querySelector('.vl-side-name').textContent === arguments[0]).click()", name)
    wait_until(lambda: main.execute("return !!document.querySelector(arguments[0])", ready_css), what=f"{name} shown")


def displayed(main, css):
    return main.execute("const e = document.querySelector(arguments[0]); return !!e && getComputedStyle(e).display !== 'none'", css)


def test_calendar_capacity_filters_reviews_and_the_matrix(build):
    with program(build, 1300, 800, settings={"matrixEnabled": "true"}) as app:
        main = seed_tasks(app, [
            {"id": "d1", "title": "All day", "due": today_at(9, days=1)},
            {"id": "d2", "title": "Early", "planned": today_at(8, days=1)},
            {"id": "d3", "title": "Noon", "planned": today_at(12, days=1)},
            {"id": "d4", "title": "Late", "planned": today_at(18, days=1)},
            {"id": "s", "title": "Snoozed one", "status": "snoozed", "checkin": today_at(9, days=3)},
            {"id": "m", "title": "Urgent one", "urgency": 90, "importance": 90},
        ], ".vl-sidebar")
        open_destination(main, "Calendar", ".vl-cal-weeks")
        day = (datetime.now().astimezone() + timedelta(days=1)).strftime("%Y-%m-%d")
        cell = f'.vl-cal-day[data-day="{day}"]'
        if not main.execute("return !!document.querySelector(arguments[0])", cell):  # tomorrow is in the next month
            main.click('.vl-cal-step[aria-label="Next month"]')
        capacity = ("const w = document.querySelector('.vl-cal-weeks'); return Math.max(1, Math.floor((w.clientHeight / 6 - 22) / 20))")
        shown = ("const c = document.querySelector(arguments[0]); return [c.querySelectorAll('.vl-cal-block').length,"
                 "(c.querySelector('.vl-cal-more') || {}).textContent || null]")
        # Short: the weeks keep their least height, 3 rows a cell: two items and "+2 more".
        resize_inner(app, main, 1300, 700)
        wait_until(lambda: main.execute(capacity) == 3, what="cells of 3 rows")
        wait_until(lambda: main.execute(shown, cell) == [2, "+2 more"], what="two items and +2 more")
        # Tall: 4 rows or more, all four items.
        resize_inner(app, main, 1300, 1000)
        wait_until(lambda: main.execute(capacity) >= 4, what="cells of 4 rows")
        wait_until(lambda: main.execute(shown, cell) == [4, None], what="all four items")
        # A filter survives a restart.
        main.execute("[...document.querySelectorAll('.vl-cal-chip')].find(c => c.textContent === 'Flagged only').click()")
        wait_until(lambda: app.select("SELECT value FROM settings WHERE key = 'calendarFilters'") == [{"value":
                   '{"showTasks":true,"showFeeds":true,"showCompleted":true,"flaggedOnly":true,"caseIds":null}'}],
                   what="the filters stored")
        app.stop_keeping_home(settle=0)
        app.launch()
        app.attach()
        main = main_after_brief(app, ".vl-sidebar", "the page after the restart")
        open_destination(main, "Calendar", ".vl-cal-filters")
        wait_until(lambda: main.execute("return [...document.querySelectorAll('.vl-cal-chip-on')].map(c => c.textContent)")
                   == ["Tasks", "Done", "Flagged only", "Subscribed", "All cases"], what="the stored filters shown")

        # Review pages: one column without the rail at 900 px and narrower.
        open_destination(main, "Snoozed", ".vl-rev-rail")
        resize_inner(app, main, 901, 800)
        assert displayed(main, ".vl-rev-rail")
        resize_inner(app, main, 900, 800)
        assert not displayed(main, ".vl-rev-rail")
        main.click(".vl-rev-wake")
        wait_until(lambda: app.select("SELECT status, checkin_at FROM task WHERE id = 's'") == [{"status": "open", "checkin_at": None}],
                   what="the snoozed task woken")

        # The matrix: two columns down to 701 px, one at 700; a card dragged to Schedule.
        main.execute("[...document.querySelectorAll('.vl-side-item')].find(e => e.title === 'Tasks').click()")
        main.execute("[...document.querySelectorAll('.vl-toolbar-item')].find(e => e.textContent === 'Matrix').click()")
        wait_until(lambda: main.execute("return !!document.querySelector('.vl-matrix')"), what="the matrix")
        columns = "return getComputedStyle(document.querySelector('.vl-matrix')).gridTemplateColumns.split(' ').length"
        resize_inner(app, main, 701, 800)
        assert main.execute(columns) == 2
        resize_inner(app, main, 700, 800)
        assert main.execute(columns) == 1
        resize_inner(app, main, 1300, 900)
        origin = page_origin(app, main)
        card = '.vl-matrix-card[data-task-id="m"]'
        native_drag(main, origin, screen(origin, main.execute(POINT, card, 0.5, 0.5)),
                    screen(origin, main.execute(POINT, '[data-quadrant="schedule"]', 0.5, 0.6)))
        wait_until(lambda: app.select("SELECT urgency, importance FROM task WHERE id = 'm'") == [{"urgency": 25, "importance": 85}],
                   what="the card rescored")
        assert main.execute("return !!document.querySelector('[data-quadrant=\"schedule\"] [data-task-id=\"m\"]')")
