"""The floating panel: the snapshot the main window posts (build time and size with many tasks, notes
and History items; how many posts a burst of task saves makes), and a real hotkey press to the panel
on screen."""
import os
import sqlite3
import statistics
import time
import uuid

import subprocess

from harness import App, hotkeys_registered, reload_main, wait_until
from bench_data import fill_tasks, stop_keeping_folder

DB = "sqlite:vorlane.db"
# The panel's mode once placed ("hidden" is never marked placed: nothing is on screen).
PLACED = ("const s = document.querySelector('.vl-panel-stage'); if (!s) return null;"
          "return document.body.hasAttribute('data-vl-placed') || s.dataset.mode === 'hidden' ? s.dataset.mode : null")
LAST_BUILD = ("const e = performance.getEntriesByName('vl:panel-snapshot-built', 'measure').at(-1);"
              "return e ? e.duration : null;")
# Records every snapshot reaching the panel page: arrival time, payload size and how many tasks are done.
RECORD_SNAPSHOTS = (
    "const done = arguments[0]; const I = window.__YX_INTERNALS__; window.__snaps = [];"
    "const h = I.transformCallback(e => window.__snaps.push([performance.now(), JSON.stringify(e.payload).length,"
    " e.payload.done]));"
    "I.invoke('plugin:event|listen', {event: 'vl://panel-state', target: {kind: 'Any'}, handler: h}).then(done);")
# Sends a tick for each id, each once the previous one was emitted; answers when the first was sent.
TICK_ALL = ("const [ids, done] = arguments; const I = window.__YX_INTERNALS__; const start = performance.now();"
            "(async () => { for (const id of ids)"
            " await I.invoke('plugin:event|emit', {event: 'vl://panel-intent', payload: {kind: 'tick', id}});"
            " done(start); })();")
EMIT = ("const [event, payload, done] = arguments;"
        "window.__YX_INTERNALS__.invoke('plugin:event|emit', {event, payload}).then(() => done(performance.now()));")


def fill_notes(path, live, deleted, recovered):
    now = time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime())
    body = "A line of a note, long enough to be like the real ones.\n" * 12
    with sqlite3.connect(path) as db:
        db.executemany("INSERT INTO note (id,title,body,position,created_at,updated_at,deleted_at) VALUES (?,?,?,?,?,?,?)",
                       [(str(uuid.uuid4()), "", body, i, now, now, now if i >= live else None)
                        for i in range(live + deleted)])
        db.executemany("INSERT INTO recovered (id,text,source,reason,created_at) VALUES (?,?,?,?,?)",
                       [(str(uuid.uuid4()), body, "dictation", "No connection", now) for _ in range(recovered)])


def launch(app):
    app.launch()
    app.attach()
    wait_until(lambda: app.page("panel").execute(PLACED), timeout=60, what="the panel placed")
    return app.page("panel")


def snapshot_figures(build, table, builds=20):
    app = App(build)
    try:
        launch(app)
        stop_keeping_folder(app)
        db = os.path.join(app.home, ".local", "share", "app.yoxel.vorlane", "vorlane.db")
        fill_tasks(db, 1_000)
        fill_notes(db, 50, 50, 50)
        panel = launch(app)
        panel.execute_async(RECORD_SNAPSHOTS)
        durations, sizes = [], []
        for _ in range(builds):
            before = len(panel.execute("return window.__snaps"))
            panel.execute_async(EMIT, "vl://panel-ready", {})
            wait_until(lambda: len(panel.execute("return window.__snaps")) > before, what="the snapshot answering ready")
            sizes.append(panel.execute("return window.__snaps.at(-1)[1]"))
            durations.append(app.page("main").execute(LAST_BUILD))
            panel = app.page("panel")

        # 200 task saves in a row, as ticks from the panel, each sent after the last was emitted.
        ids = [r["id"] for r in app.invoke("main", "plugin:sql|select", {
            "db": DB, "query": "SELECT id FROM task LIMIT 200", "values": []})[1]]
        panel = app.page("panel")  # the driver follows the last page asked for
        panel.execute("window.__snaps = []")
        start = panel.execute_async(TICK_ALL, ids)
        wait_until(lambda: (panel.execute("return window.__snaps.at(-1)") or [0, 0, 0])[2] >= 200, timeout=60,
                   what="the snapshot after 200 saves")
        time.sleep(0.3)
        snaps = panel.execute("return window.__snaps")
        last = max(s[0] for s in snaps)
    finally:
        app.close()

    med = statistics.median
    table("panel snapshot (built in the main page, posted to the panel)", [
        ("build, 1,000 tasks + 50 notes + 100 History items",
         f"median {med(durations):.2f} ms, worst {max(durations):.2f} ms ({builds} builds)"),
        ("size of one snapshot", f"{med(sizes) / 1024:.0f} KiB"),
        ("200 task saves in a row (ticks sent one after another from the panel)",
         f"{len(snaps)} snapshot posts; last one {last - start:.0f} ms after the first tick"),
    ])


SHOWN = ("const e = performance.getEntriesByName('vl:panel-shown', 'mark').at(-1);"
         "return e ? performance.timeOrigin + e.startTime : 0;")


def hotkey_figures(build, table, presses=20):
    """A real press of Pause (dictation off, so it toggles) to the panel's first frame on screen."""
    app = App(build)
    rows = []
    try:
        launch(app)
        for rest, label in (("hidden", "from rest \"hidden\""), ("pill", "from the dot")):
            status, _ = app.invoke("main", "plugin:sql|execute", {
                "db": DB, "query": "INSERT OR REPLACE INTO settings (key,value) VALUES ('panel.dictation','false'),"
                                   " ('panel.rest',$1)", "values": [rest]})
            assert status == "ok"
            reload_main(app)
            hotkeys_registered(app)
            resting = "hidden" if rest == "hidden" else "dot"
            wait_until(lambda: app.page("panel").execute(PLACED) == resting, what="the panel at rest")
            times = []
            for _ in range(presses):
                panel = app.page("panel")
                before = panel.execute(SHOWN)
                pressed = time.time() * 1000
                subprocess.run(["xdotool", "key", "Pause"], check=True)
                shown = wait_until(lambda: (lambda t: t if t > before else None)(panel.execute(SHOWN)), what="the panel shown")
                times.append(shown - pressed)
                wait_until(lambda: panel.execute(PLACED) == "glance", what="the card placed")
                subprocess.run(["xdotool", "key", "Pause"], check=True)
                wait_until(lambda: panel.execute(PLACED) == resting, what="the panel back at rest")
                time.sleep(0.1)
            rows.append((f"hotkey -> panel visible, {label}",
                         f"median {statistics.median(times):.0f} ms, worst {max(times):.0f} ms ({presses} presses)"))
    finally:
        app.close()
    table("global hotkey (xdotool press to the panel's first frame after it was shown)", rows)


def run(build, table):
    snapshot_figures(build, table)
    hotkey_figures(build, table)
