"""The task list in the real program: keys, capture and completion; drags through the X server
(WebDriver's pointer actions start an HTML drag here but never drop it) checked in the database
and after a restart; the Task settings dialog shrinking into its Close button once its row has
scrolled away; the project sheet over the rail; the scroll region's keys and thumb; drags,
menus and the dialog's start at 125 %; and a pasted title too long by half an emoji."""
import contextlib
import subprocess
import time

from harness import SETTLED_USER, main_after_brief, reload_main, run, running, seed_settings, wait_frame_ready, wait_until
from xpointer import HtmlDrag, page_origin

DB = "sqlite:vorlane.db"
COLUMNS = ("id,title,category,urgency,importance,status,checkin_count,calendar_bound,source,created_at,updated_at,"
           "case_id,flag,structuring,ai_new,sort_order,parent_id,kind,brief_pinned,keep_private")
INSERT = (f"INSERT INTO task ({COLUMNS}) VALUES ($1,$2,'other',45,55,'open',0,0,'manual',$3,$3,'tasks',0,'none',0,"
          "$4,$5,$6,0,0)")
TOAST = "return (document.querySelector('.vl-toast') || {}).textContent || null"

# Loose a, b; "Errands" with c (its subtask c1) and d; "Later" with e, f and 30 more tasks, so the
# list scrolls.
FILLERS = [f"g{i:02d}" for i in range(30)]
CASE = ([("a", "Call Anna", None, "task"), ("b", "Buy milk", None, "task"), ("H", "Errands", None, "heading"),
         ("c", "Post office", None, "task"), ("d", "Bank", None, "task"), ("K", "Later", None, "heading"),
         ("e", "Read", None, "task"), ("f", "Fix bike", None, "task")]
        + [(g, f"Filler {g}", None, "task") for g in FILLERS])


def seed_case(app):
    """The case above, numbered in that order (c1 under c), loaded into a fresh page life."""
    now = "2026-03-01T09:00:00.000Z"
    for n, (tid, title, parent, kind) in enumerate(CASE):
        status, reply = app.invoke("main", "plugin:sql|execute",
                                   {"db": DB, "query": INSERT, "values": [tid, title, now, (n + 1) * 10, parent, kind]})
        assert status == "ok", reply
    app.invoke("main", "plugin:sql|execute",
               {"db": DB, "query": INSERT, "values": ["c1", "Stamps", now, 10, "c", "task"]})
    reload_main(app)
    main = main_after_brief(app, '[data-task-id="a"]', "the seeded rows")
    return main


def stored_order(app):
    """The case's open items from the table: top-level ones by number, each followed by its open
    subtasks as "parent>child"."""
    rows = app.select("SELECT id, parent_id, sort_order FROM task WHERE status = 'open' AND deleted_at IS NULL "
                      "ORDER BY sort_order IS NOT NULL, sort_order, created_at DESC")
    out = []
    for row in rows:
        if row["parent_id"] is None:
            out.append(row["id"])
            out += [f"{row['id']}>{s['id']}" for s in rows if s["parent_id"] == row["id"]]
    return out


def shown_order(wd):
    return wd.execute("return [...document.querySelectorAll('.vl-rows [data-task-id]')].map(r => "
                      "(r.classList.contains('vl-row2-sub') ? '>' : '') + r.dataset.taskId)")


# An element's box in window pixels (its box is in page units; the page is zoomed by uiScale).
BOX = ("const e = document.querySelector(arguments[0]); if (arguments[1]) e.scrollIntoView({block: 'nearest'});"
       "const r = e.getBoundingClientRect(); const z = parseFloat(document.documentElement.style.zoom) || 1;"
       "return [r.left * z, r.top * z, r.width * z, r.height * z];")


def x_point(app, wd, css, fx=0.3, fy=0.5, reveal=True, origin=None):
    """A point of an element in screen pixels (scrolled into view first unless `reveal` is off).
    During a drag the page hears no pointer moves: pass the origin taken before it."""
    ox, oy = origin or page_origin(app, wd)
    left, top, width, height = wd.execute(BOX, css, reveal)
    return round(ox + left + width * fx), round(oy + top + height * fy)


def x_press(app, wd, source):
    """Presses on `source` and moves past the drag threshold: answers the HTML drag it started and
    where the pointer is."""
    drag = HtmlDrag(wd, page_origin(app, wd))
    return drag, drag.press(x_point(app, wd, source, origin=drag.origin))


def x_drag(app, wd, source, target, fy=0.5):
    """Presses on `source`, moves in small steps to height `fy` of `target` and lets go there, all
    through the X server."""
    drag, start = x_press(app, wd, source)
    aim = lambda: x_point(app, wd, target, fy=fy, reveal=False, origin=drag.origin)
    drag.glide(start, aim())
    assert drag.release(aim)["dropped"], f"the drag of {source} onto {target} ended without a drop"


def x_drag_to_bottom_edge(app, wd, source):
    """From the top of the list, presses on `source` and holds it just above the port's bottom
    edge, where the list scrolls by itself. Answers the drag and the held point."""
    wd.execute("document.querySelector('.vl-rows').scrollTop = 0")
    drag, start = x_press(app, wd, source)
    edge = x_point(app, wd, ".vl-rows", fy=1.0, reveal=False, origin=drag.origin)
    near_edge = (start[0], edge[1] - 8)
    drag.glide(start, near_edge)
    drag.hover(near_edge)
    return drag, near_edge


def dropped(app, wd, expected, toast):
    """Waits for the table to hold `expected` (its first items) and the drop's toast; the page shows
    the same order."""
    wait_until(lambda: stored_order(app)[:len(expected)] == expected, what=f"the stored order {expected}")
    wait_until(lambda: wd.execute(TOAST) == toast, what=f"the toast {toast!r}")
    shown = [">" + x.split(">")[1] if ">" in x else x for x in expected]
    assert shown_order(wd)[:len(expected)] == shown


@contextlib.contextmanager
def list_at(build, ui_scale, width, height):
    settings = {**SETTLED_USER, "uiScale": str(ui_scale), "window.maximized": "false", "window.x": "0", "window.y": "0",
                "window.w": str(width), "window.h": str(height)}
    with running(build, prepare=lambda app: seed_settings(app, settings)) as app:
        wait_frame_ready(app.page("main"))
        yield app, seed_case(app)


def test_keys_capture_completion_and_drags_kept_across_a_restart(build):
    with list_at(build, 100, 1200, 800) as (app, main):
        # Ctrl+N: a new task first, its title editor focused with the text selected.
        main.press("Control", "n")
        wait_until(lambda: main.execute("return document.activeElement.classList.contains('vl-edit-title')"),
                   what="the new task's editor")
        main.send_keys(main.find("input.vl-edit-title"), "Plan trip\ue007")
        new_id = wait_until(lambda: main.execute(
            "const r = document.querySelector('.vl-rows [data-task-id]'); return r && r.textContent.includes('Plan trip') && r.dataset.taskId"),
            what="the new task first")
        wait_until(lambda: stored_order(app)[:3] == [new_id, "a", "b"], what="the new task stored first")

        # The capture field adds a task; its circle completes it after a short while.
        main.send_keys(main.find("input.vl-capture-input"), "Call the garage\ue007")
        captured = wait_until(lambda: next((r["id"] for r in app.select("SELECT id, title FROM task")
                                            if r["title"] == "Call the garage"), None), what="the captured task")
        main.execute("document.querySelector(`[data-task-id='${arguments[0]}'] .vl-circle`).click()", captured)
        wait_until(lambda: app.select("SELECT status FROM task WHERE id = $1", [captured]) == [{"status": "done"}],
                   what="the captured task done")

        start = [new_id, "a", "b", "H", "c", "c>c1", "d", "K", "e", "f"]
        assert stored_order(app)[:10] == start
        # Before a row (its top part) and after one (its bottom part).
        x_drag(app, main, '[data-task-id="d"]', '[data-task-id="a"]', fy=0.15)
        dropped(app, main, [new_id, "d", "a", "b", "H", "c", "c>c1", "K", "e"], "Moved")
        x_drag(app, main, '[data-task-id="b"]', '[data-task-id="e"]', fy=0.85)
        dropped(app, main, [new_id, "d", "a", "H", "c", "c>c1", "K", "e", "b", "f"], "Moved")
        # Into a row's middle: a subtask.
        x_drag(app, main, '[data-task-id="a"]', '[data-task-id="f"]', fy=0.5)
        dropped(app, main, [new_id, "d", "H", "c", "c>c1", "K", "e", "b", "f", "f>a"], "Now a subtask of Fix bike")
        # A task with an open subtask never nests: over another task's middle it lands before it.
        x_drag(app, main, '[data-task-id="c"]', '[data-task-id="e"]', fy=0.5)
        dropped(app, main, [new_id, "d", "H", "K", "c", "c>c1", "e", "b", "f", "f>a"], "Moved")
        # A heading dropped on a task of its own block does nothing.
        x_drag(app, main, '[data-task-id="K"]', '[data-task-id="e"]', fy=0.85)
        time.sleep(0.8)
        assert stored_order(app)[:10] == [new_id, "d", "H", "K", "c", "c>c1", "e", "b", "f", "f>a"]
        # A section's block moves as one: "Later" and everything under it before "Errands".
        x_drag(app, main, '[data-task-id="K"]', '[data-task-id="H"]', fy=0.35)
        block = ["K", "c", "c>c1", "e", "b", "f", "f>a"] + FILLERS
        dropped(app, main, [new_id, "d"] + block + ["H"], "Moved")
        # A subtask dragged to the end zone: near the port's bottom edge the list scrolls by itself
        # until the end zone shows; dropped there it is the last top-level item, no longer a subtask.
        drag, near_edge = x_drag_to_bottom_edge(app, main, '[data-task-id="a"]')
        wait_until(lambda: main.execute("const p = document.querySelector('.vl-rows');"
                                        "return p.scrollTop + p.clientHeight >= p.scrollHeight - 1"),
                   timeout=60, what="the list scrolled to its end under the drag (a step a frame)")
        end_zone = lambda: x_point(app, main, ".vl-drop-end", fy=0.5, reveal=False, origin=drag.origin)
        drag.glide(near_edge, end_zone())
        assert drag.release(end_zone)["dropped"]
        moved = [new_id, "d", "K", "c", "c>c1", "e", "b", "f"] + FILLERS + ["H", "a"]
        dropped(app, main, moved, "No longer a subtask")
        assert app.select("SELECT parent_id FROM task WHERE id = 'a'") == [{"parent_id": None}]

        # Everything is as it was after a restart.
        app.stop_keeping_home(settle=0.5)
        app.launch()
        main = main_after_brief(app, '[data-task-id="a"]', "the list after a restart")
        assert stored_order(app) == moved
        assert [x for x in shown_order(main) if not x.startswith(">")] == [x for x in moved if ">" not in x]


def test_a_pasted_title_too_long_by_half_an_emoji_is_stored_cut_before_the_emoji(build):
    # 499 letters and an emoji: 501 UTF-16 units, one over the title's 500. A cut at 500 left half
    # the emoji, which the bridge refuses: the task showed, was never stored and had gone after a
    # restart.
    letters = "a" * 499
    with list_at(build, 100, 1200, 800) as (app, main):
        subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=letters + "\U0001F600", text=True, check=True)
        main.execute("document.querySelector('input.vl-capture-input').focus()")
        main.press("Control", "v")
        wait_until(lambda: main.execute("return document.querySelector('input.vl-capture-input').value.length") == 501,
                   what="the pasted title in the capture field")
        main.send_keys(main.find("input.vl-capture-input"), "\ue007")
        wait_until(lambda: [r["title"] for r in app.select("SELECT title FROM task WHERE title LIKE 'aaa%'")] == [letters],
                   what="the task stored with its title cut before the emoji")
        assert main.execute(TOAST) == "Task added"


def test_dialog_project_sheet_and_scrolling(build):
    with list_at(build, 100, 1200, 800) as (app, main):
        # The port pages with the keyboard and draws its thumb.
        main.execute("document.querySelector('.vl-rows').focus()")
        height = main.execute("return document.querySelector('.vl-rows').clientHeight")
        main.perform({"type": "key", "id": "keyboard", "actions": [{"type": "keyDown", "value": "\ue00f"},
                                                                   {"type": "keyUp", "value": "\ue00f"}]})
        wait_until(lambda: abs(main.execute("return document.querySelector('.vl-rows').scrollTop") - 0.9 * height) < 2,
                   what="PageDown scrolling 0.9 of the port")
        assert main.execute("return !!document.querySelector('.vl-scroll-thumb')")

        # The dialog opened from a row that then scrolls out of view shrinks into its Close button.
        main.execute("document.querySelector('.vl-rows').scrollTop = 1e6")
        main.execute("document.querySelector('[data-task-id=\"g29\"] .vl-info').click()")
        wait_until(lambda: main.execute("const s = document.querySelector('.vl-origin-morph-shell');"
                                        "return s && s.dataset.morphPhase === 'open'"), what="the dialog open")
        main.execute("document.querySelector('.vl-rows').scrollTop = 0")
        path = main.execute_async(
            "const done = arguments[0]; const close = [...document.querySelectorAll('.vl-popup button')]"
            "  .find(b => b.textContent === 'Close');"
            "const c = close.getBoundingClientRect(); const frames = [];"
            "close.click();"
            "const step = () => { const s = document.querySelector('.vl-origin-morph-shell');"
            "  if (!s) return done({close: [c.left, c.top, c.width, c.height], frames});"
            "  const r = s.getBoundingClientRect(); frames.push([r.left, r.top, r.width, r.height]);"
            "  requestAnimationFrame(step); };"
            "requestAnimationFrame(step);")
        last = path["frames"][-1]
        cx, cy, cw, ch = path["close"]
        assert len(path["frames"]) > 5, path
        assert abs(last[0] - cx) < 8 and abs(last[1] - cy) < 8 and abs(last[2] - cw) < 16 and abs(last[3] - ch) < 16, path
        wait_until(lambda: main.execute("return document.activeElement === document.querySelector('[data-task-id=\"g29\"] .vl-info')"),
                   what="the focus back on the dialog's button")

        # The project sheet settles over the rail, covers it until closed, and stores the next step.
        main.execute("document.querySelector('[data-task-id=\"e\"] .vl-rowbar-btn').click()")
        wait_until(lambda: main.execute("const s = document.querySelector('.vl-origin-morph-shell[data-profile=classic-project]');"
                                        "return s && s.dataset.morphPhase === 'open'"), what="the project sheet open")
        sheet, rail = main.execute(
            "const b = e => { const r = document.querySelector(e).getBoundingClientRect(); return [r.right, r.top, r.height]; };"
            "return [b('.vl-origin-morph-shell'), b('.vl-rail')];")
        assert all(abs(s - r) < 1 for s, r in zip(sheet, rail)), (sheet, rail)
        assert main.execute("return document.querySelector('.vl-rail').inert")
        main.send_keys(main.find("input.vl-next-input"), "Borrow a ladder\ue007")
        wait_until(lambda: app.select("SELECT project_data FROM task WHERE id = 'e'") == [{"project_data": '{"nextStep":"Borrow a ladder"}'}],
                   what="the next step stored")
        main.execute("[...document.querySelectorAll('.vl-proj-back')][0].click()")
        wait_until(lambda: not main.execute("return !!document.querySelector('.vl-origin-morph-shell')"), what="the sheet closed")
        assert not main.execute("return document.querySelector('.vl-rail').inert")


def test_drags_menus_and_the_dialog_at_125(build):
    # 900 x 700 window pixels are 720 x 560 page units at 125 %: the rail is hidden and the list
    # reaches the window's right edge.
    with list_at(build, 125, 900, 700) as (app, main):
        assert main.execute("return document.documentElement.style.zoom") == "1.25"
        # Drops land where the pointer is on the screen: before a row by its top part, into one by its middle.
        x_drag(app, main, '[data-task-id="d"]', '[data-task-id="a"]', fy=0.15)
        dropped(app, main, ["d", "a", "b", "H", "c", "c>c1", "K"], "Moved")
        x_drag(app, main, '[data-task-id="b"]', '[data-task-id="a"]', fy=0.5)
        dropped(app, main, ["d", "a", "a>b", "H", "c", "c>c1", "K"], "Now a subtask of Call Anna")

        # A right-click near the window's right edge opens the menu to the left of the pointer,
        # placed in page units (window pixels / 1.25) and inside the window.
        ox, _ = page_origin(app, main)
        x, y = x_point(app, main, '[data-task-id="e"]', fx=0.97, fy=0.5)
        run(["xdotool", "mousemove", str(x), str(y), "click", "3"])
        menu = wait_until(lambda: main.execute(
            "const m = document.querySelector('.vl-ctx'); if (!m || m.style.visibility === 'hidden') return null;"
            "const r = m.getBoundingClientRect(); return [r.left, r.right, innerWidth / 1.25];"), what="the task menu")
        left, right, page_width = menu
        pointer = (x - ox) / 1.25
        assert right <= page_width - 8 + 0.5 and left < pointer and abs(right - pointer) < 8, (menu, pointer)
        main.press("Escape")
        wait_until(lambda: not main.execute("return !!document.querySelector('.vl-ctx')"), what="the menu closed")

        # The dialog starts exactly at its button: its first frame is the button's box.
        first = main.execute_async(
            "const done = arguments[0]; const b = document.querySelector('[data-task-id=\"e\"] .vl-info');"
            "const a = b.getBoundingClientRect(); b.click();"
            "const step = () => { const s = document.querySelector('.vl-origin-morph-shell');"
            "  if (!s || s.dataset.morphPhase === 'measuring') return requestAnimationFrame(step);"
            "  const r = s.getBoundingClientRect(); done([[a.left, a.top, a.width, a.height], [r.left, r.top, r.width, r.height]]); };"
            "requestAnimationFrame(step);")
        anchor, frame = first
        assert all(abs(p - q) < 6 for p, q in zip(anchor, frame)), first


def test_a_drag_let_go_on_the_move_onto_a_row_drops_where_its_marker_shows(build):
    # The move that brings the pointer onto another element is the last the web view hears before
    # the release: it gets a dragenter for the element entered (no dragover) and a dragleave, with
    # no relatedTarget, for the one left, also when both are in the same row. At 125 %, in a window
    # (800 x 800 page units) that shows every row used here without scrolling.
    with list_at(build, 125, 1000, 1000) as (app, main):
        def let_go_on_entering(source, before, into, toast, expected):
            main.execute("document.querySelector('.vl-rows').scrollTop = 0")
            drag, start = x_press(app, main, source)
            drag.glide(start, x_point(app, main, *before, reveal=False, origin=drag.origin))
            drag.hover(x_point(app, main, *before, reveal=False, origin=drag.origin))
            entered = drag.move(x_point(app, main, *into, reveal=False, origin=drag.origin))
            assert entered["type"] == "dragenter", entered
            assert drag.let_go()["dropped"], f"let go right after entering {into}, the drag of {source} did not drop"
            dropped(app, main, expected, toast)

        # From the heading above c onto c's middle: into c.
        let_go_on_entering('[data-task-id="d"]', ('[data-task-id="H"]', 0.3, 0.5), ('[data-task-id="c"]', 0.3, 0.5),
                           "Now a subtask of Post office", ["a", "b", "H", "c", "c>c1", "c>d", "K", "e"])
        # From b's top edge (its padding) onto its title: the marker turns from "before" to "into"
        # within the row, and the drop goes where it shows.
        let_go_on_entering('[data-task-id="a"]', ('[data-task-id="b"]', 0.3, 0.06), ('[data-task-id="b"]', 0.3, 0.5),
                           "Now a subtask of Buy milk", ["b", "b>a", "H", "c", "c>c1", "c>d", "K", "e"])


def test_a_long_list_draws_the_rows_in_view_and_keeps_editing_and_dragging(build):
    with list_at(build, 100, 1200, 800) as (app, main):
        more = [f"z{i:03d}" for i in range(400)]
        now = "2026-03-01T09:00:00.000Z"
        for n, tid in enumerate(more):
            status, reply = app.invoke("main", "plugin:sql|execute",
                                       {"db": DB, "query": INSERT, "values": [tid, f"More {tid}", now, 1000 + n * 10, None, "task"]})
            assert status == "ok", reply
        reload_main(app)
        main = main_after_brief(app, '[data-task-id="a"]', "the long list")
        drawn = "return document.querySelectorAll('.vl-rows [data-task-id]').length"
        assert main.execute(drawn) < 120, main.execute(drawn)

        # An open title editor stays open, with its text, while the list scrolls far away from it.
        main.press("Control", "n")
        wait_until(lambda: main.execute("return document.activeElement.classList.contains('vl-edit-title')"),
                   what="the new task's editor")
        main.send_keys(main.find("input.vl-edit-title"), "Kept while scrolling")
        main.execute("document.querySelector('.vl-rows').scrollTop = 1e6")
        wait_until(lambda: main.execute("return !!document.querySelector('[data-task-id=\"z399\"]')"), what="the last row drawn")
        time.sleep(0.5)
        assert main.execute("return document.activeElement.value") == "Kept while scrolling"
        main.press("Enter")
        wait_until(lambda: app.select("SELECT count(*) AS n FROM task WHERE title = 'Kept while scrolling' AND sort_order = 10")
                   == [{"n": 1}], what="the edited new task stored first")

        # A row dragged far down by edge scrolling (its own row long out of view) drops on a row
        # drawn only after the list scrolled.
        drag, near_edge = x_drag_to_bottom_edge(app, main, '[data-task-id="b"]')
        # Edge scrolling moves the list by a step a frame: on a loaded machine, with fewer frames, it
        # takes longer.
        wait_until(lambda: main.execute("return document.querySelector('.vl-rows').scrollTop") > 3000, timeout=60,
                   what="the list scrolled far under the drag")
        middle = x_point(app, main, ".vl-rows", fy=0.5, reveal=False, origin=drag.origin)
        drag.glide(near_edge, middle)
        drag.hover(middle)
        target = main.execute(
            "const p = document.querySelector('.vl-rows').getBoundingClientRect();"
            "const row = document.elementFromPoint(p.left + p.width * 0.3, p.top + p.height / 2).closest('[data-task-id]');"
            "return row.classList.contains('vl-row2-sub') ? null : row.dataset.taskId")
        assert target and target.startswith("z"), target
        end = lambda: x_point(app, main, f'[data-task-id="{target}"]', fy=0.15, reveal=False, origin=drag.origin)
        drag.glide(middle, end())
        assert drag.release(end)["dropped"]
        wait_until(lambda: (lambda order: order.index("b") + 1 == order.index(target))(stored_order(app)),
                   what=f"b stored just before {target}")
        wait_until(lambda: main.execute(TOAST) == "Moved", what="the toast 'Moved'")
        assert main.execute("return !document.querySelector('.is-dragging')")


MOVING = "return [...document.querySelectorAll('.vl-section[data-moving=\"1\"]')].length"


def test_a_section_moved_with_the_keys_drops_on_enter_from_its_own_title(build):
    with list_at(build, 100, 1200, 800) as (app, main):
        # The menu of "Errands" from a right-click on its title, then "Drag section": the focus comes
        # back to the title, whose own Enter would open its rename field.
        app.x_click("main", '[data-task-id="H"] .vl-heading-title', button=3)
        wait_until(lambda: main.execute("return !!document.querySelector('.vl-ctx') && "
                                        "document.querySelector('.vl-ctx').style.visibility !== 'hidden'"), what="the menu")
        main.execute("[...document.querySelectorAll('.vl-ctx [role=menuitem]')].find(b => b.textContent.startsWith('Drag section'))"
                     ".setAttribute('data-test', 'drag')")
        app.x_click("main", ".vl-ctx [data-test=drag]")
        wait_until(lambda: main.execute(MOVING) == 1, what="the section moving")
        assert main.execute("return document.activeElement.classList.contains('vl-heading-title')")

        main.press("ArrowDown")
        moved = ["a", "b", "K", "e", "f"] + FILLERS + ["H", "c", "c>c1", "d"]
        wait_until(lambda: stored_order(app) == moved, what="Errands moved below Later")
        main.press("Enter")
        wait_until(lambda: main.execute(MOVING) == 0, what="the section dropped")
        assert not main.execute("return !!document.querySelector('.vl-heading-edit')")
        # Dropped: the arrows move nothing any more.
        main.press("ArrowUp")
        time.sleep(0.5)
        assert stored_order(app) == moved


def test_a_menu_at_200_keeps_off_the_pointer_and_inside_its_margin(build):
    # 600 x 700 window pixels are 300 x 350 page units at 200 %: a task's menu opened low and near
    # the right edge fits neither below nor right of the pointer, so it flips to the pointer's left
    # and above it, its corner at the pointer.
    with list_at(build, 200, 600, 700) as (app, main):
        ox, oy = page_origin(app, main)
        x, y = x_point(app, main, '[data-task-id="a"]', fx=0.9, fy=0.5)
        run(["xdotool", "mousemove", str(x), str(y), "click", "3"])
        # Measured once its opening animation has run: the menu at its full size, in window pixels.
        box = wait_until(lambda: main.execute(
            "const m = document.querySelector('.vl-ctx');"
            "if (!m || m.style.visibility === 'hidden' || m.getAnimations().length > 0) return null;"
            "const r = m.getBoundingClientRect(), z = 2;"
            "return [r.left * z, r.top * z, r.right * z, r.bottom * z, innerWidth, innerHeight];"), what="the task menu")
        left, top, right, bottom, width, height = box
        px, py = x - ox, y - oy
        assert left >= 8 - 0.5 and top >= 8 - 0.5 and right <= width - 8 + 0.5 and bottom <= height - 8 + 0.5, box
        assert abs(right - px) < 1 and abs(bottom - py) < 1, (box, px, py)


DUE = "input.vl-popup-date"


def stored_due(app):
    return app.select("SELECT due_at FROM task WHERE id = 'a'")[0]["due_at"]


def local_day_at_nine(year, month, day):
    import datetime
    return datetime.datetime(year, month, day, 9).astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.000Z")


def test_the_due_date_is_typed_picked_and_cleared_from_the_keyboard(build):
    with list_at(build, 100, 1200, 800) as (app, main):
        main.execute("document.querySelector('[data-task-id=\"a\"] .vl-info').click()")
        wait_until(lambda: main.execute("const s = document.querySelector('.vl-origin-morph-shell');"
                                        "return s && s.dataset.morphPhase === 'open'"), what="the dialog open")
        # Empty without a due date; a date typed with real keys is stored when the field is left.
        assert main.execute(f"return document.querySelector('{DUE}').value") == ""
        app.x_click("main", DUE)
        wait_until(lambda: main.execute(f"return document.activeElement === document.querySelector('{DUE}')"),
                   what="the due field focused")
        run(["xdotool", "type", "--delay", "40", "2026-04-05"])
        run(["xdotool", "key", "Tab"])
        wait_until(lambda: stored_due(app) == local_day_at_nine(2026, 4, 5), what="the typed due date stored")
        assert main.execute(f"return document.querySelector('{DUE}').value") == "2026-04-05"

        # An impossible year is refused: nothing stored, the field marked; Escape abandons the typing
        # and leaves the dialog open.
        main.execute(f"document.querySelector('{DUE}').select()")
        main.execute(f"document.querySelector('{DUE}').focus()")
        run(["xdotool", "type", "--delay", "40", "1906-12-20"])
        run(["xdotool", "key", "Return"])
        wait_until(lambda: main.execute(f"return document.querySelector('{DUE}').getAttribute('aria-invalid')") == "true",
                   what="the year refused")
        assert stored_due(app) == local_day_at_nine(2026, 4, 5)
        run(["xdotool", "key", "Escape"])
        wait_until(lambda: main.execute(f"return document.querySelector('{DUE}').value") == "2026-04-05", what="the typing abandoned")
        assert main.execute("return !!document.querySelector('.vl-origin-morph-shell')")

        # The month grid: the next month's 1st.
        app.x_click("main", ".vl-due-pick")
        wait_until(lambda: main.execute("return !!document.querySelector('.vl-due .vl-daypick-pop')"), what="the month grid")
        app.x_click("main", '.vl-due [aria-label="Next month"]')
        app.x_click("main", '.vl-due .vl-daypick-day[data-out="0"]')
        wait_until(lambda: stored_due(app) == local_day_at_nine(2026, 5, 1), what="the picked day stored")
        assert not main.execute("return !!document.querySelector('.vl-due .vl-daypick-pop')")

        # Emptied and left: no due date.
        main.execute(f"document.querySelector('{DUE}').select()")
        main.execute(f"document.querySelector('{DUE}').focus()")
        run(["xdotool", "key", "BackSpace", "Tab"])
        wait_until(lambda: stored_due(app) is None, what="the due date removed")
