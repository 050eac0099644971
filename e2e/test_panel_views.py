"""The panel's surfaces in the real program: the brief card (ticks, its size), dragging it with real
pointer presses (a snap to the nearest edge, a free drop, a click, a drag held down), and the note
pad (autosave, formatting, History, the X clipboard)."""
import math
from datetime import datetime
import subprocess
import time

from harness import reload_main, run, running, wait_until, x_rect
from panel_page import (CARD_OF_3, click_at, click_js, command, mode, press_and_move, screen_point, seed_tasks,
                        select, settings, wait_for_dot, windows_of)

ROWS = "return [...document.querySelectorAll('.vl-panel-row-title')].map(e => e.textContent)"


def open_card_with_tasks(app, titles):
    main_x, panel_x = windows_of(app)
    wait_for_dot(app, panel_x)
    seed_tasks(app, titles)
    reload_main(app)  # the main window's store reads the tasks
    command(app, "summon")
    wait_until(lambda: x_rect(panel_x) == CARD_OF_3, what="the card of three rows")
    return main_x, panel_x


def test_panel_drag_held_down_settles_after_20_seconds(build):
    # Openbox tells the window of its new place only once the button is let go: the page hears no
    # move while the card is held, and must still settle 20 seconds after the press.
    with running(build) as app:
        main_x, panel_x = open_card_with_tasks(app, [f"Task {i}" for i in range(3)])
        x, y = screen_point(app, panel_x, ".vl-panel-rule", 0.5, 0.5)
        run(["xdotool", "mousemove", str(x), str(y)])
        time.sleep(0.2)
        run(["xdotool", "mousedown", "1"])
        try:
            time.sleep(0.2)
            for i in range(1, 5):
                run(["xdotool", "mousemove", str(x - 75 * i), str(y - 75 * i)])
                time.sleep(0.05)
            wait_until(lambda: x_rect(panel_x)[:2] == [472, 509], what="the card moved by the window manager")
            wait_until(lambda: settings(app, "panel.zone", "panel.snapped") == {"panel.zone": "free", "panel.snapped": "false"},
                       timeout=30, what="the held drag settled")
            # The dot's place, centred on the card where it is held.
            assert settings(app, "panel.posX", "panel.posY") == {
                "panel.posX": str(math.ceil(472 + 377 / 2 - 14)), "panel.posY": str(509 + 109 - 14)}
        finally:
            run(["xdotool", "mouseup", "1"])


def test_panel_card_ticks_resizes_and_snaps_when_dragged(build):
    with running(build) as app:
        main_x, panel_x = open_card_with_tasks(app, [f"Task {i}" for i in range(6)])
        panel = app.page("panel")
        assert panel.execute(ROWS) == ["Task 0", "Task 1", "Task 2"]

        # A tick is stored; the next task moves up and the card keeps its three rows.
        click_js(app, '[data-tick="t0"]')
        wait_until(lambda: select(app, "SELECT status FROM task WHERE id = 't0'") == [{"status": "done"}], what="the tick stored")
        wait_until(lambda: app.page("panel").execute(ROWS) == ["Task 1", "Task 2", "Task 3"], what="the next task up")
        assert x_rect(panel_x) == CARD_OF_3

        # One step wider through the size sheet: the window follows the stored width.
        click_js(app, ".vl-panel-gear")
        click_js(app, '[aria-label="More pixels wide"]')
        wait_until(lambda: x_rect(panel_x) == [761, 809, 398, 218], what="the card 398 wide")
        assert settings(app, "panel.cardW") == {"panel.cardW": "398"}
        click_js(app, ".vl-size-done")

        # Dragged 60 px to the right, its centre stays within 144 px of the bottom anchor: it
        # clings there again, and the zone is stored as a snap.
        start = screen_point(app, panel_x, ".vl-panel-rule", 0.5, 0.5)
        press_and_move([start] + [(start[0] + 15 * i, start[1]) for i in range(1, 5)])
        wait_until(lambda: settings(app, "panel.zone", "panel.snapped") == {"panel.zone": "bottom", "panel.snapped": "true"},
                   what="the snap stored")
        wait_until(lambda: x_rect(panel_x) == [761, 809, 398, 218], what="the card back at the bottom anchor")
        assert mode(app) == "active"

        # The next drop, though near the anchor, stays where it is dropped.
        start = screen_point(app, panel_x, ".vl-panel-rule", 0.5, 0.5)
        press_and_move([start] + [(start[0] - 100 * i, start[1] - 80 * i) for i in range(1, 5)])
        wait_until(lambda: settings(app, "panel.zone", "panel.snapped") == {"panel.zone": "free", "panel.snapped": "false"},
                   what="the free drop stored")
        dropped = x_rect(panel_x)
        assert dropped[:2] == [361, 489], dropped
        stored = settings(app, "panel.posX", "panel.posY")
        assert stored == {"panel.posX": str(361 + 199 - 14), "panel.posY": str(489 + 109 - 14)}, stored
        time.sleep(0.5)
        assert x_rect(panel_x) == dropped

        # A click without a move: the card becomes active and takes the focus, and the drag is over
        # (a click elsewhere puts the card back to "glance", which a drag would have suppressed).
        run(["xdotool", "key", "Escape"])
        wait_until(lambda: mode(app) == "glance", what="the card in glance")
        click_at(*screen_point(app, panel_x, ".vl-panel-rule", 0.5, 0.5))
        wait_until(lambda: mode(app) == "active", what="the card active after a click")
        wait_until(lambda: run(["xdotool", "getactivewindow"]).stdout.strip() == panel_x, what="the panel focused")
        assert x_rect(panel_x) == dropped
        run(["wmctrl", "-F", "-a", "Yoxel"])
        wait_until(lambda: mode(app) == "glance", what="the card back to glance when the focus left")

        # Two more rows through the sheet, one at a time: the card grows to five rows, 276 high.
        click_js(app, ".vl-panel-gear")
        for rows in (4, 5):
            click_js(app, '[aria-label="More rows"]')
            wait_until(lambda: len(app.page("panel").execute(ROWS)) == rows, what=f"{rows} rows")
        wait_until(lambda: x_rect(panel_x)[2:] == [398, 276], what="the card of five rows")


EDITOR = "return document.querySelector('.vl-note-editor')?.value ?? null"
TABS = "return [...document.querySelectorAll('.vl-note-tab-label')].map(e => e.textContent)"
CONTROL = "\ue009"


def clipboard():
    """The X clipboard's text."""
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True).stdout


def live_notes(app):
    return select(app, "SELECT id, title, body FROM note WHERE deleted_at IS NULL ORDER BY position")


def open_note_pad(app):
    """From the panel at rest, the rail's "Write a note": the pad opens at its smallest on a new note,
    since there is none. Answers the panel's X window."""
    main_x, panel_x = windows_of(app)
    wait_for_dot(app, panel_x)
    click_js(app, ".vl-panel-dot-hit")
    click_js(app, '.vl-panel-rail-btn[aria-label="Write a note"]')
    wait_until(lambda: x_rect(panel_x) == [770, 727, 380, 300], what="the note pad")
    wait_until(lambda: len(live_notes(app)) == 1, what="the new note stored")
    return panel_x


def test_panel_note_pad_saves_formats_restores_and_copies(build):
    with running(build) as app:
        panel_x = open_note_pad(app)
        note_id = live_notes(app)[0]["id"]

        # Typing is stored 800 ms after the last key, with the title made from it.
        panel = app.page("panel")
        editor = panel.find(".vl-note-editor")
        # Timed on the page's own clock: on a busy machine WebDriver can answer for the keys well
        # after the page took the last one, so a clock started here would start late.
        panel.execute("document.addEventListener('input', () => { window.__lastInput = Date.now(); }, true)")
        panel.send_keys(editor, "  - [ ] buy milk")
        wait_until(lambda: live_notes(app)[0]["body"] == "  - [ ] buy milk", what="the text stored")
        (stored,) = select(app, "SELECT updated_at FROM note WHERE id = $1", [note_id])
        stored_ms = datetime.fromisoformat(stored["updated_at"].replace("Z", "+00:00")).timestamp() * 1000
        assert stored_ms - app.page("panel").execute("return window.__lastInput") >= 800
        assert live_notes(app)[0]["title"] == "buy milk"
        wait_until(lambda: app.page("panel").execute(TABS) == ["buy milk"], what="the tab titled")

        # Ctrl+B on the selected word.
        panel = app.page("panel")
        panel.execute("document.querySelector('.vl-note-editor').setSelectionRange(12, 16)")
        panel.send_keys(panel.find(".vl-note-editor"), CONTROL + "b")
        assert panel.execute(EDITOR) == "  - [ ] buy **milk**"
        wait_until(lambda: live_notes(app)[0]["body"] == "  - [ ] buy **milk**", what="the bold word stored")

        # Copy fills the X clipboard.
        click_at(*screen_point(app, panel_x, ".vl-note-copy"))
        wait_until(lambda: clipboard() == "  - [ ] buy **milk**", what="the note on the clipboard")
        panel = app.page("panel")
        assert panel.execute("return document.querySelector('.vl-note-copy').className") == "vl-note-btn vl-note-copy is-done"
        assert panel.execute("return document.querySelectorAll('textarea').length") == 1

        # Closing the tab moves the note to History (and a new note takes its place); Restore brings it back.
        click_js(app, ".vl-note-tab-x")
        wait_until(lambda: select(app, "SELECT deleted_at FROM note WHERE id = $1", [note_id])[0]["deleted_at"] is not None,
                   what="the note deleted")
        click_js(app, ".vl-note-tab-pin")
        wait_until(lambda: app.page("panel").execute(
            "return [...document.querySelectorAll('.vl-note-past')].map(e => [e.querySelector('.vl-note-past-tag').textContent,"
            " e.querySelector('.vl-note-past-text').textContent])") == [["Deleted", "  - [ ] buy **milk**"]],
            what="the note in History")
        # Copy from History through the fallback, as when the web view offers no clipboard: the
        # document's copy command fills the X clipboard and the helper text area goes again.
        subprocess.run(["xclip", "-i", "-selection", "clipboard"], input="something else", text=True, check=True)
        app.page("panel").execute("Object.defineProperty(navigator, 'clipboard', {value: undefined, configurable: true})")
        # "Copied" shows for a moment only, which a busy machine can let pass between two polls: the
        # page's own observer notes it.
        app.page("panel").execute(
            "window.__copiedShown = false; new MutationObserver(() => { const b = document.querySelector('.vl-note-past-btn');"
            " if (b && b.textContent === 'Copied') window.__copiedShown = true; })"
            ".observe(document.body, {subtree: true, childList: true, characterData: true})")
        click_at(*screen_point(app, panel_x, ".vl-note-past-btn"))
        wait_until(lambda: clipboard() == "  - [ ] buy **milk**", what="the History item on the clipboard")
        panel = app.page("panel")
        assert panel.execute("return window.__copiedShown")
        assert panel.execute("return document.querySelectorAll('textarea').length") == 0
        click_js(app, ".vl-note-past-btn:nth-child(2)")
        wait_until(lambda: app.page("panel").execute(EDITOR) == "  - [ ] buy **milk**", what="the note restored in the pad")
        wait_until(lambda: any(n["id"] == note_id for n in live_notes(app)), what="the note live again")
        # A yes or no, not the element: one the page removes while the driver makes its handle
        # fails the call as stale instead of answering.
        wait_until(lambda: app.page("panel").execute("return !document.querySelector('.vl-note-tab-count')"),
                   what="History empty again")


# Whether an element of the pad lies wholly inside the pad and its own middle answers a press.
IN_PAD = ("const e = document.querySelector(arguments[0]), pad = document.querySelector('.vl-note-pad');"
          "if (!e || !pad) return false;"
          "const r = e.getBoundingClientRect(), p = pad.getBoundingClientRect();"
          "const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);"
          "return r.left >= p.left && r.right <= p.right && r.width > 0 && !!hit && e.contains(hit);")


def test_panel_note_pad_keeps_new_note_and_history_in_reach_with_many_notes(build):
    with running(build) as app:
        panel_x = open_note_pad(app)
        # Up to nine notes, each made by a real press on "New note"; the newest tab is in view.
        for count in range(2, 10):
            # Waited for, not read once: right after the pad opens (or a tab is added) the pad may
            # still be in its opening motion, where a press would not reach its buttons either.
            wait_until(lambda: app.page("panel").execute(IN_PAD, ".vl-note-new")
                       and app.page("panel").execute(IN_PAD, ".vl-note-tab-pin"), what=f"New note and History in the pad with {count - 1} notes")
            click_at(*screen_point(app, panel_x, ".vl-note-new"))
            wait_until(lambda: len(live_notes(app)) == count, what=f"note {count} stored")
            wait_until(lambda: app.page("panel").execute(IN_PAD, ".vl-note-tab.is-on"), what=f"note {count}'s tab in view")
        click_at(*screen_point(app, panel_x, ".vl-note-tab-pin"))
        wait_until(lambda: app.page("panel").execute("return document.querySelector('.vl-note-tab-pin').className")
                   == "vl-note-tab-pin is-on", what="History open")
