"""The main page's start-up in the real program: the Brief at launch and its auto-close, telemetry
queued from the start, the crash log shared by both pages and kept across a restart, and the
failure page instead of any interface when the database cannot be used."""
import json
import os
import time

from harness import LAUNCH_TIMEOUT, SETTLED_USER, running, seed_settings, wait_frame_ready, wait_until

DB = "sqlite:vorlane.db"
BRIEF = "return document.querySelector('[role=dialog][aria-label=\"Login briefing\"]') !== null"
BRIEF_COUNT = "return (document.querySelector('.vl-brief-count') || {}).textContent || null"
ROOT_TEXT = "return document.getElementById('root').textContent"


def user_folder(app):
    return os.path.join(app.home, ".local", "share", "app.yoxel.vorlane")


def main_window_shown(app):
    windows = app.x_windows()
    return "Yoxel" in windows and app.is_mapped(windows["Yoxel"])


def sql(app, query, values=None):
    status, rows = app.invoke("main", "plugin:sql|select", {"db": DB, "query": query, "values": values or []})
    assert status == "ok", rows
    return rows


WORDMARK = "return (document.querySelector('.vl-shell .vl-wordmark') || {}).textContent || null"


def test_brief_opens_at_launch_with_the_stored_tasks_and_closes_itself(build):
    # A settled user: no onboarding over the Brief (it takes the focus).
    with running(build, prepare=lambda app: seed_settings(app, SETTLED_USER)) as app:
        main = app.page("main")
        wait_until(lambda: main.execute(BRIEF), timeout=LAUNCH_TIMEOUT, what="the Brief on the first start")
        assert main.execute(BRIEF_COUNT) == "Tasks is feeding this brief."
        wait_until(lambda: main_window_shown(app), what="the main window shown")
        names = wait_until(lambda: [r["name"] for r in sql(app, "SELECT name FROM telemetry_outbox ORDER BY queued_at, rowid")]
                           if len(sql(app, "SELECT name FROM telemetry_outbox")) >= 3 else None, timeout=LAUNCH_TIMEOUT,
                           what="the start-up events")
        assert names == ["first_open", "app_open", "briefing_shown"], names
        now = "2026-03-01T09:00:00.000Z"
        for i in range(7):
            status, _ = app.invoke("main", "plugin:sql|execute", {
                "db": DB, "query": "INSERT INTO task (id,title,urgency,created_at,updated_at) VALUES ($1,$2,$3,$4,$4)",
                "values": [f"t{i}", f"Task {i}", 90 - i, now]})
            assert status == "ok"
        app.stop_keeping_home()

        app.launch()
        app.attach()
        main = app.page("main")
        wait_until(lambda: main.execute(BRIEF_COUNT) == "7 open in Tasks · 4 more", timeout=LAUNCH_TIMEOUT, what="the Brief of 7 tasks")
        assert main.execute("return document.querySelector('.vl-brief-head').textContent") == "Task 0"
        assert main.execute("return [...document.querySelectorAll('.vl-brief-then-t')].map(e => e.textContent)") == \
            ["Task 1", "Task 2"]
        assert main.execute("return document.activeElement.getAttribute('aria-label')") == "Login briefing"
        # The countdown bar runs down (in steps of a fifth of a second).
        bar = "return new DOMMatrix(getComputedStyle(document.querySelector('.vl-brief-timer')).transform).a"
        first = main.execute(bar)
        assert 0 < first <= 1, first
        wait_until(lambda: 0 < main.execute(bar) < first, what="the countdown bar running down")
        # The second start of the installation: no first_open. (The screens' own events are left
        # out: the first page's unload records the screen it was on, if its write lands before the
        # program ends.)
        started = "SELECT name FROM telemetry_outbox WHERE name <> 'screen_view' ORDER BY queued_at, rowid"
        names = wait_until(lambda: (lambda n: n if len(n) >= 5 else None)([r["name"] for r in sql(app, started)]),
                           what="the second start's events")
        assert names == ["first_open", "app_open", "briefing_shown", "app_open", "briefing_shown"], names
        wait_until(lambda: not main.execute(BRIEF), timeout=30, what="the Brief closing itself")
        assert main.execute(WORDMARK) == "Yoxel"


def test_crash_log_is_shared_by_both_pages_and_survives_a_restart(build):
    with running(build) as app:
        main = app.page("main")
        wait_until(lambda: main.execute(BRIEF), timeout=LAUNCH_TIMEOUT, what="the main page drawn")
        main.execute("setTimeout(() => { throw new Error('main went wrong'); }, 0); return null")
        wait_until(lambda: "main went wrong" in (main.execute("return localStorage.getItem('vl:crash-log')") or ""),
                   what="the main page's crash recorded")
        panel = app.page("panel")
        panel.execute("Promise.reject(new TypeError('panel went wrong')); return null")
        log = wait_until(lambda: (lambda text: text if text and "panel went wrong" in text else None)(
            panel.execute("return localStorage.getItem('vl:crash-log')")), what="the panel's crash in the shared log")
        records = json.loads(log)
        assert [(r["window"], r["kind"], r["message"]) for r in records] == [
            ("main", "error", "Error: main went wrong"),
            ("panel", "unhandledrejection", "TypeError: panel went wrong"),
        ], records
        # A crash after the interface is drawn is stored but not painted over it.
        main = app.page("main")
        assert "Vorlane hit an error" not in main.execute(ROOT_TEXT)
        assert main.execute(WORDMARK) == "Yoxel"
        app.stop_keeping_home()

        app.launch()
        app.attach()
        main = app.page("main")
        wait_frame_ready(main)
        kept = json.loads(main.execute("return localStorage.getItem('vl:crash-log')"))
        assert [r["message"] for r in kept] == ["Error: main went wrong", "TypeError: panel went wrong"]


def test_unusable_database_shows_only_the_failure_page(build):
    def garbage_database(app):
        os.makedirs(user_folder(app))
        with open(os.path.join(user_folder(app), "vorlane.db"), "wb") as f:
            f.write(b"not a database at all " * 300)

    with running(build, prepare=garbage_database) as app:
        main = app.page("main")
        text = wait_until(lambda: (main.execute(ROOT_TEXT) or "").startswith("Vorlane could not") and main.execute(ROOT_TEXT),
                          timeout=LAUNCH_TIMEOUT, what="the failure page")
        assert text == "Vorlane could not open its local database.file is not a database", text
        wait_until(lambda: main_window_shown(app), what="the failure page's window shown")
        time.sleep(1)
        assert not main.execute(BRIEF)
        assert main.execute(ROOT_TEXT) == text
