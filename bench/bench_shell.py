"""The classic shell: process start to the main window shown (with its placement restored) and to the
frame painted, a case switch from the click to the destination painted, and what the page does while
idle for a minute."""
import glob
import os
import sqlite3
import statistics
import time
import uuid

from harness import SETTLED_USER, App, seed_settings, user_folder, wait_frame_ready, wait_until
from bench_data import stop_keeping_folder
from procs import process_tree


def stop_driver(app):
    app.driver_proc.kill()
    app.driver_proc.wait()
    app.driver_proc = None

FRAME = ("const e = performance.getEntriesByName('vl:frame-ready', 'mark')[0];"
         "return e ? performance.timeOrigin + e.startTime : null;")

# Clicks the cases in turn and times each from the click to the next frame (a click's update is
# drawn into the DOM before click() returns; the frame after it paints it).
SWITCH = """
const [n, done] = [arguments[0], arguments[1]];
const items = [...document.querySelectorAll('.vl-side-cases .vl-side-item')];
const frame = () => new Promise(r => requestAnimationFrame(() => r()));
(async () => {
  const times = [];
  for (let i = 0; i < n; i++) {
    const item = items[(i + 1) % items.length];
    const start = performance.now();
    item.click();
    while (!item.classList.contains('vl-side-active')) await frame();
    await frame();
    times.push(performance.now() - start);
    await frame();
  }
  times.sort((a, b) => a - b);
  done([times[Math.floor(n / 2)], times[n - 1]]);
})();
"""

def wakeups(pids):
    """Context switches (the times a thread was woken or preempted), by thread of the processes."""
    counts = {}
    for pid in pids:
        for task in glob.glob(f"/proc/{pid}/task/*/status"):
            try:
                with open(task) as f:
                    counts[task] = sum(int(line.split()[1]) for line in f
                                       if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))
            except OSError:
                pass
    return counts


def woken_since(before, after):
    """Wake-ups between two samples; a thread that started meanwhile counts from zero."""
    return sum(n - before.get(task, 0) for task, n in after.items())


def fill(path, tasks, cases):
    now = time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime())
    case_ids = ["tasks"] + [f"case-{i}" for i in range(1, cases)]
    with sqlite3.connect(path) as db:
        db.execute("DELETE FROM task")
        db.executemany("INSERT OR IGNORE INTO cases (id,name,position,updated_at) VALUES (?,?,?,?)",
                       [(cid, f"Case {i}", i, now) for i, cid in enumerate(case_ids) if cid != "tasks"])
        db.executemany(
            "INSERT INTO task (id,title,urgency,importance,created_at,updated_at,case_id) VALUES (?,?,?,?,?,?,?)",
            [(str(uuid.uuid4()), f"Task number {i}", i % 101, (i * 7) % 101, now, now, case_ids[i % cases])
             for i in range(tasks)])


def launch(app):
    start = time.time()
    app.launch()
    main_x = wait_until(lambda: app.x_windows().get("Yoxel"), timeout=30, interval=0.005, what="the main window")
    wait_until(lambda: app.is_mapped(main_x), timeout=30, interval=0.005, what="the main window shown")
    shown = (time.time() - start) * 1000
    app.attach()
    main = app.page("main")
    wait_frame_ready(main, timeout=60)
    return main, shown, main.execute(FRAME) - start * 1000


def run(build, table, launches=5):
    med = statistics.median
    app = App(build)
    seed_settings(app, {**SETTLED_USER, "window.maximized": "false", "window.x": "40", "window.y": "40",
                        "window.w": "1200", "window.h": "800"})
    results = {}
    try:
        launch(app)
        stop_keeping_folder(app)
        db = os.path.join(user_folder(app), "vorlane.db")
        for tasks, cases in ((1_000, 1), (10_000, 50)):
            fill(db, tasks, cases)
            shown, painted = [], []
            for _ in range(launches):
                main, s, p = launch(app)
                shown.append(s)
                painted.append(p)
                stop_keeping_folder(app)
            results[(tasks, cases)] = (shown, painted)
        main, _, _ = launch(app)
        main.click(".vl-brief-begin")
        wait_until(lambda: not main.execute("return !!document.querySelector('.vl-brief-scrim')"), what="the Brief closed")
        switch_med, switch_worst = main.execute_async(SWITCH, 40)
        # An idle minute, the driver detached (its own polling would wake the web process).
        stop_driver(app)
        ui = [app.proc.pid]
        everything = process_tree(app.proc.pid)
        before = (wakeups(ui), wakeups(everything))
        time.sleep(60)
        idle_ui, idle_all = woken_since(before[0], wakeups(ui)), woken_since(before[1], wakeups(everything))
    finally:
        app.close()

    rows = []
    for (tasks, cases), (shown, painted) in results.items():
        where = f"{tasks:,} tasks in {cases} case{'s' if cases > 1 else ''}"
        rows.append((f"process start -> main window shown (placement restored), {where}",
                     f"median {med(shown):.0f} ms, worst {max(shown):.0f} ms ({launches} launches)"))
        rows.append((f"process start -> classic frame painted, {where}",
                     f"median {med(painted):.0f} ms, worst {max(painted):.0f} ms"))
    rows.append(("case switch, click -> destination painted (10,000 tasks, 50 cases)",
                 f"median {switch_med:.1f} ms, worst {switch_worst:.1f} ms (40 switches)"))
    rows.append(("idle minute: thread wake-ups, UI process / all processes",
                 f"{idle_ui} / {idle_all} (our own timer: the reminder poll, once a minute, 2 statements)"))
    table("the classic shell (measured in the program)", rows)
