"""The main page's data start-up and writes through the real SQL service, measured in the page."""
import os
import sqlite3
import statistics
import time
import uuid

from harness import App, wait_frame_ready

MEASURE = ("const e = performance.getEntriesByName(arguments[0], 'measure')[0];"
           "return e ? e.duration : null;")

# The statement a task save issues (a full-row write of the 28 columns), timed from the page.
TASK_COLUMNS = ("id,title,notes,category,urgency,importance,status,due_at,remind_at,checkin_at,checkin_count,"
                "calendar_bound,source,created_at,updated_at,case_id,flag,structuring,ai_new,deleted_at,sort_order,"
                "parent_id,kind,planned_at,planned_mins,project_data,brief_pinned,keep_private")
SAVE_TASK = ("INSERT OR REPLACE INTO task (" + TASK_COLUMNS + ") VALUES (" +
             ",".join(f"${i}" for i in range(1, 29)) + ")")
WRITE_ROUND_TRIPS = (
    "const [query, n, done] = [arguments[0], arguments[1], arguments[2]];"
    "const I = window.__YX_INTERNALS__; const t = [];"
    "(async () => { for (let i = 0; i < n; i++) {"
    "  const now = new Date().toISOString();"
    "  const values = ['bench-' + (i % 50), 'Task ' + i, null, 'other', 45, 55, 'open', null, null, null, 0, 0,"
    "    'manual', now, now, 'tasks', 0, 'none', 0, null, null, null, 'task', null, null, null, 0, 0];"
    "  const s = performance.now();"
    "  await I.invoke('plugin:sql|execute', {db: 'sqlite:vorlane.db', query, values});"
    "  t.push(performance.now() - s); }"
    "  t.sort((a, b) => a - b); done([t[Math.floor(n / 2)], t[Math.floor(n * 0.99)]]); })();"
)


def started(app):
    app.launch()
    app.attach()
    main = app.page("main")
    wait_frame_ready(main, timeout=60)
    return main


def stored_time(seconds):
    """A time as the program stores it (ISO 8601 UTC with milliseconds)."""
    return time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime(seconds))


def fill_tasks(path, count, dated=False):
    """`count` open tasks; `dated`: a third of them due (from 10 days ago to 50 days ahead) and one
    in 29 planned (within the next 5 hours)."""
    start = time.time()
    now = stored_time(start)

    def times(i):
        if not dated:
            return None, None
        due = stored_time(start + ((i % 60) - 10) * 86_400) if i % 3 == 0 else None
        planned = stored_time(start + (i % 300) * 60) if i % 29 == 0 else None
        return due, planned

    with sqlite3.connect(path) as db:
        db.executemany(
            "INSERT INTO task (id,title,notes,urgency,importance,created_at,updated_at,ai_new,due_at,planned_at)"
            " VALUES (?,?,?,?,?,?,?,0,?,?)",
            [(str(uuid.uuid4()), f"Task number {i}", "some notes " * 3, i % 101, (i * 7) % 101, now, now, *times(i))
             for i in range(count)])


def stop_keeping_folder(app):
    """Ends the program and its driver; the per-user folder stays for the next launch."""
    app.driver_proc.kill()
    app.driver_proc.wait()
    app.driver_proc = None
    app.proc.kill()
    app.proc.wait()
    app.log.close()


def run(build, table, launches=5):
    migrate, first_lists, load_10k = [], [], []
    for _ in range(launches):
        app = App(build)
        try:
            main = started(app)
            migrate.append(main.execute(MEASURE, "vl:database-ready"))
            first_lists.append(main.execute(MEASURE, "vl:lists-loaded"))
        finally:
            app.close()

    app = App(build)
    try:
        started(app)
        stop_keeping_folder(app)
        fill_tasks(os.path.join(app.home, ".local", "share", "app.yoxel.vorlane", "vorlane.db"), 10_000)
        for _ in range(launches):
            main = started(app)
            load_10k.append(main.execute(MEASURE, "vl:lists-loaded"))
            stop_keeping_folder(app)
        main = started(app)
        write_med, write_p99 = main.execute_async(WRITE_ROUND_TRIPS, SAVE_TASK, 500)
    finally:
        app.close()

    med = statistics.median
    table("data start-up and writes (measured in the main page, real SQL service)", [
        ("open + migrate a new database 0 -> 14 (one transaction, nothing to back up)",
         f"median {med(migrate):.1f} ms, worst {max(migrate):.1f} ms ({launches} launches)"),
        ("load the lists of a new database into the store", f"median {med(first_lists):.1f} ms"),
        ("load 10,000 tasks into the store",
         f"median {med(load_10k):.1f} ms, worst {max(load_10k):.1f} ms ({launches} launches)"),
        ("one task's full-row write, page -> SQL service -> page",
         f"median {write_med * 1000:.0f} us, p99 {write_p99 * 1000:.0f} us (500 writes)"),
    ])
