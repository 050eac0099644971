"""The golden layout in the real program: the login briefing at launch, the two panes' proportions at
1600, 1200, 987 and 610 pixels, the detail drawer pushing the ladder aside at 1600 and covering it at
1200 (taking the focus there) and closing on Escape, edits from the drawer reaching the database, and
screenshots in two skins kept as artefacts."""
import os
import subprocess

from harness import (LAUNCH_TIMEOUT, SETTLED_USER, reload_main, running, screenshot_path, seed_settings, wait_frame_ready,
                     wait_until)

DB = "sqlite:vorlane.db"
COLUMNS = ("id,title,category,urgency,importance,status,checkin_count,calendar_bound,source,created_at,updated_at,"
           "case_id,flag,structuring,ai_new,sort_order,parent_id,kind,brief_pinned,keep_private")
INSERT = f"INSERT INTO task ({COLUMNS}) VALUES ($1,$2,'other',$3,55,'open',0,0,'manual',$4,$4,'tasks',0,'none',0,NULL,NULL,'task',0,0)"
GOLDEN = {**SETTLED_USER, "shell": "golden", "window.maximized": "false", "window.x": "0", "window.y": "0",
          "window.w": "1600", "window.h": "900"}
BRIEFING = "return !!document.querySelector('.g-brief-card[aria-label=\"Login briefing\"]')"
LADDER_RIGHT = "return Math.round(document.querySelector('.g-tier[data-tier=next] .g-row').getBoundingClientRect().right)"
DRAWER = "const s = document.querySelector('.vl-origin-morph-shell[data-profile=golden-detail]'); return s && s.dataset.morphPhase"


def close_briefing(main):
    wait_until(lambda: main.execute(BRIEFING), timeout=LAUNCH_TIMEOUT, what="the login briefing at launch")
    main.press("Escape")
    wait_until(lambda: not main.execute("return !!document.querySelector('.g-brief-scrim')"), what="the briefing closed")


def resize(app, main, width, height=900):
    status, _ = app.invoke("main", "plugin:window|set_size", {"value": {"type": "Logical", "width": width, "height": height}})
    assert status == "ok"
    wait_until(lambda: main.execute("return innerWidth") == width, what=f"the window {width} wide")
    main.execute_async("requestAnimationFrame(() => requestAnimationFrame(() => arguments[0]()))")


def open_drawer(main):
    """Opens the first Next row's detail with the pointer; answers the ladder's right edge before and after."""
    before = main.execute(LADDER_RIGHT)
    main.click(".g-tier[data-tier=next] .g-row-open")
    wait_until(lambda: main.execute(DRAWER) == "open", what="the drawer open")
    main.execute_async("requestAnimationFrame(() => requestAnimationFrame(() => arguments[0]()))")
    return before, main.execute(LADDER_RIGHT)


def close_drawer(main):
    main.press("Escape")
    wait_until(lambda: main.execute(DRAWER) is None, what="the drawer closed")


def golden_with_tasks(app, tasks):
    """Past the login briefing at launch, stores `tasks` (id, title, urgency) and loads the main page
    again with them, past its briefing too; answers the main page's driver."""
    main = app.page("main")
    wait_frame_ready(main)
    close_briefing(main)
    assert main.execute("return document.documentElement.dataset.shell") == "golden"
    for tid, title, urgency in tasks:
        status, _ = app.invoke("main", "plugin:sql|execute", {"db": DB, "query": INSERT,
                               "values": [tid, title, urgency, "2026-03-01T09:00:00.000Z"]})
        assert status == "ok"
    reload_main(app)
    main = app.page("main")
    close_briefing(main)
    return main


def test_golden_briefing_panes_drawer_and_screenshots(build):
    with running(build, prepare=lambda app: seed_settings(app, GOLDEN)) as app:
        main = golden_with_tasks(app, [(f"t{i}", f"Task {i}", 90 - i) for i in range(9)])
        wait_until(lambda: main.execute("return document.querySelectorAll('.g-row').length") == 8, what="the ladder")
        assert main.execute("return document.querySelector('.g-brief-title').textContent") == "Task 0"

        pane = "return Math.round(document.querySelector('.g-context').getBoundingClientRect().width)"
        assert main.execute(pane) == 610
        # 1600: the drawer (377) pushes the ladder aside (the work body gives up 377, the ladder's
        # column its 610 : 233 share of it) and leaves the focus where it was.
        before, after = open_drawer(main)
        assert abs((before - after) - 377 * 610 / 843) <= 2, (before, after)
        assert after <= 1600 - 377
        assert not main.execute("return !!document.activeElement.closest('.g-detail')")
        assert main.execute("return Math.round(document.querySelector('.g-detail').getBoundingClientRect().width)") == 377
        close_drawer(main)
        assert main.execute(LADDER_RIGHT) == before

        # 1200: the drawer covers the ladder's right edge and takes the focus.
        resize(app, main, 1200)
        assert main.execute(pane) == 458
        before, after = open_drawer(main)
        assert before == after, (before, after)
        drawer_left = main.execute("return document.querySelector('.g-detail').getBoundingClientRect().left")
        assert drawer_left < before, (drawer_left, before)
        assert main.execute("return !!document.activeElement.closest('.g-detail')")
        # An edit in the drawer reaches the database.
        main.click(".g-fact[aria-label=Mark] .g-pill[aria-label=Urgent]")
        wait_until(lambda: app.select("SELECT flag FROM task WHERE id = 't1'") == [{"flag": 3}], what="the mark stored")
        close_drawer(main)

        for width, expected in ((987, 377), (610, 233)):
            resize(app, main, width)
            assert main.execute(pane) == expected, (width, main.execute(pane))
        assert main.execute("return getComputedStyle(document.querySelector('.g-loose')).display") == "none"

        resize(app, main, 1600)
        for skin in ("editorial", "daylight"):
            main.execute("document.documentElement.dataset.skin = arguments[0]", skin)
            main.execute_async("document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() => arguments[0]())))")
            path = screenshot_path(f"golden-{skin}.png")
            subprocess.run(["import", "-window", app.x_windows()["Yoxel"], path], check=True)
            with open(path, "rb") as f:
                assert f.read(8) == b"\x89PNG\r\n\x1a\n"


def test_golden_switched_on_from_settings_and_back_to_classic(build):
    layout = "[role=radiogroup][aria-label=Layout] [role=radio]"
    pick = ("const b = [...document.querySelectorAll(arguments[0])].find(e => e.textContent === arguments[1]);"
            "b.click(); return true;")
    with running(build, prepare=lambda app: seed_settings(app, SETTLED_USER)) as app:
        main = app.page("main")
        wait_frame_ready(main)
        wait_until(lambda: main.execute("return !!document.querySelector('.vl-brief-x')"), timeout=LAUNCH_TIMEOUT, what="the Brief")
        main.click(".vl-brief-x")
        wait_until(lambda: not main.execute("return !!document.querySelector('.vl-brief-scrim')"), what="the Brief closed")
        main.click(".vl-side-settings")
        wait_until(lambda: main.execute("return document.querySelectorAll(arguments[0]).length", layout) == 2,
                   what="the Layout choice")
        main.execute(pick, layout, "Golden")
        wait_until(lambda: main.execute("return !!document.querySelector('.vl-shell-golden > .g-shell')"), what="the golden layout")
        assert main.execute("return [document.documentElement.dataset.shell, !!document.querySelector('.vl-shell')]") == ["golden", False]
        wait_until(lambda: app.select("SELECT value FROM settings WHERE key = 'shell'") == [{"value": "golden"}],
                   what="the layout stored")
        # The settings page stays open, borrowed under the golden work pane's bare head.
        assert main.execute("return document.querySelector('.g-head-bare h1').textContent") == "Settings"
        assert not main.execute(BRIEFING)
        main.execute(pick, ".g-borrowed " + layout, "Classic")
        wait_until(lambda: main.execute("return !!document.querySelector('.vl-shell .vl-sidebar')"), what="the classic frame back")
        assert main.execute("return [document.documentElement.dataset.shell, !!document.querySelector('.g-shell')]") == ["classic", False]
        wait_until(lambda: app.select("SELECT value FROM settings WHERE key = 'shell'") == [{"value": "classic"}],
                   what="the classic layout stored")


def ink_rows_of_the_text_end(app, main, css, path):
    """Photographs the element through the X server and answers, for the last few pixel columns of
    its text that carry ink, the rows they touch as fractions of the text's height (0 top, 1
    bottom). An ellipsis ends the text with dots on the baseline; a mid-word cut with full letters."""
    left, top, width, height = main.execute("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                                            "return [r.left, r.top, r.width, r.height].map(Math.round);", css)
    inner_w, inner_h = main.execute("return [innerWidth, innerHeight]")
    wid = app.x_windows()["Yoxel"]
    subprocess.run(["import", "-window", wid, path], check=True)
    win_w, win_h = (int(v) for v in subprocess.run(["identify", "-format", "%w %h", path], capture_output=True,
                                                    text=True).stdout.split())
    border = (win_w - inner_w) // 2
    x0, y0 = border + left, win_h - inner_h - border + top
    raw = subprocess.run(["convert", path, "-crop", f"{width}x{height}+{x0}+{y0}", "+repage", "-colorspace", "Gray",
                          "-depth", "8", "gray:-"], capture_output=True, check=True).stdout
    pixel = lambda x, y: raw[y * width + x]
    background = pixel(1, 1)
    ink = [[abs(pixel(x, y) - background) > 60 for x in range(width)] for y in range(height)]
    rows = [y for y in range(height) if any(ink[y])]
    columns = [x for x in range(width) if any(ink[y][x] for y in range(height))]
    text_top, text_bottom = rows[0], rows[-1]
    last = columns[-3:]
    touched = [y for y in range(height) if any(ink[y][x] for x in last)]
    span = max(1, text_bottom - text_top)
    return [(y - text_top) / span for y in touched]


def test_golden_titles_not_on_the_clock_end_in_an_ellipsis(build):
    with running(build, prepare=lambda app: seed_settings(app, GOLDEN)) as app:
        main = golden_with_tasks(app, [("long", "M" * 120, 50)])
        wait_until(lambda: main.execute("return !!document.querySelector('.g-loose-item')"), what="the task not on the clock")
        main.execute_async("document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() => arguments[0]())))")
        rows = ink_rows_of_the_text_end(app, main, ".g-loose-item", screenshot_path("golden-not-on-the-clock.png"))
        assert rows and min(rows) > 0.6, rows
