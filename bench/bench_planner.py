"""The calendar, the day planner and the review pages, measured in the program: first renders and
re-renders of a month and a week with 5,000 tasks and 1,000 events, the planner's preview update
per pointer move with 200 blocks on the day, and the review pages' first render with 10,000 tasks."""
import os
import sqlite3
import uuid
from datetime import datetime, timedelta, timezone

from harness import SETTLED_USER, App, seed_settings, user_folder, wait_frame_ready, wait_until
from bench_data import stop_keeping_folder

# Times `n` rounds of: act(i) (a click), then frames until ready(i) holds, then one more frame (the
# one that paints it). Between rounds, reset(i) (another click) and its own wait, untimed.
# Answers [median, worst] in ms. (The page's content policy allows no eval: the steps go in as text.)
ROUNDS = """
const [n, done] = [arguments[0], arguments[1]];
const act = i => { %s };
const ready = i => %s;
const reset = i => { %s };
const unready = i => %s;
const frame = () => new Promise(r => requestAnimationFrame(() => r()));
(async () => {
  const times = [];
  for (let i = 0; i < n; i++) {
    reset(i);
    while (!unready(i)) await frame();
    await frame();
    const start = performance.now();
    act(i);
    while (!ready(i)) await frame();
    await frame();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  done([times[Math.floor(n / 2)], times[n - 1]]);
})();
"""

CLICK_SIDE = ("[...document.querySelectorAll('.vl-side-builtin')].find(e => "
              "e.querySelector('.vl-side-name').textContent === '{}').click()")
CLICK_CASE = "document.querySelector('.vl-side-item[title=\"Tasks\"]').click()"
CLICK_STEP = "document.querySelector(i % 2 ? '.vl-cal-step[aria-label^=\"Previous\"]' : '.vl-cal-step[aria-label^=\"Next\"]').click()"
CLICK_MODE = "[...document.querySelectorAll('.vl-cal-mode')].find(e => e.textContent === '{}').click()"
TITLE = "document.querySelector('.vl-cal-title').textContent"

# A block pressed (mousedown: a synthetic press has no pointer to capture), then `n` pointer moves a
# quarter hour apart, each timed from its dispatch to the grid's changes committed (the mutation
# observer's call) and laid out.
PREVIEW = """
const [id, n, done] = [arguments[0], arguments[1], arguments[2]];
const grid = document.querySelector('.vl-grid');
const hour = parseFloat(grid.style.getPropertyValue('--vl-hour'));
const block = () => grid.querySelector(`.vl-ev[data-task-id="${id}"]`);
// The block near the port's top: the moves stay clear of the edges, which would scroll the grid.
grid.closest('.vl-scroll-port').scrollTop = parseFloat(block().style.top) - hour;
const y0 = grid.getBoundingClientRect().top + parseFloat(block().style.top) + 5;
let start = 0, settle = null;
const times = [];
const watch = new MutationObserver(() => {
  if (!settle) return;
  void grid.offsetHeight;
  times.push(performance.now() - start);
  settle();
  settle = null;
});
watch.observe(grid, {attributes: true, childList: true, subtree: true});
(async () => {
  block().dispatchEvent(new MouseEvent('mousedown', {bubbles: true, button: 0, clientY: y0}));
  for (let i = 1; i <= n; i++) {
    const moved = new Promise(r => { settle = r; });
    start = performance.now();
    window.dispatchEvent(new PointerEvent('pointermove', {clientY: y0 + ((i % 20) + 1) * hour / 4, buttons: 1}));
    await moved;
    await new Promise(r => requestAnimationFrame(() => r()));
  }
  watch.disconnect();
  window.dispatchEvent(new PointerEvent('pointercancel', {}));
  times.sort((a, b) => a - b);
  done([times[Math.floor(n / 2)], times[n - 1]]);
})();
"""


def iso(at):
    return at.astimezone(timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.000Z")


def insert_tasks(db, rows):
    db.executemany(
        "INSERT INTO task (id,title,urgency,importance,status,created_at,updated_at,case_id,planned_at,planned_mins,"
        "due_at,checkin_at,ai_new) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)", rows)


def fill_calendar(path):
    """5,000 tasks over three months around today (200 of them on today in the case Tasks) and
    1,000 events over the same months; no review work."""
    now = datetime.now().astimezone()
    midnight = now.replace(hour=0, minute=0, second=0, microsecond=0)
    stamp = iso(now)
    rows = []
    for i in range(5_000):
        if i < 200:  # the planner's day: 06:00 to 22:30, overlapping in lanes
            at, case = midnight + timedelta(minutes=360 + (i * 5) % 990), "tasks"
        else:
            at, case = midnight + timedelta(days=(i * 7) % 91 - 45, minutes=(i * 37) % 1380), "case-1"
        due = iso(at) if i % 10 == 0 and i >= 200 else None
        rows.append((str(uuid.uuid4()), f"Task number {i}", i % 101, (i * 7) % 101, "done" if i % 9 == 0 else "open",
                     stamp, stamp, case, None if due else iso(at), 30 + (i % 4) * 15, due, None, 0))
    with sqlite3.connect(path) as db:
        db.execute("DELETE FROM task")
        db.execute("DELETE FROM event")
        db.execute("INSERT OR IGNORE INTO cases (id,name,position,updated_at) VALUES ('case-1','Case 1',1,?)", (stamp,))
        insert_tasks(db, rows)
        events = []
        for i in range(1_000):
            start = midnight + timedelta(days=(i * 11) % 91 - 45, minutes=420 + (i * 53) % 720)
            all_day = 1 if i % 8 == 0 else 0
            events.append((str(uuid.uuid4()), f"Event {i}", iso(start), iso(start + timedelta(minutes=60)), all_day,
                           ["blue", "green", "amber", None][i % 4], stamp, stamp))
        db.executemany("INSERT INTO event (id,title,starts_at,ends_at,all_day,colour,created_at,updated_at) "
                       "VALUES (?,?,?,?,?,?,?,?)", events)


def fill_reviews(path):
    """10,000 tasks: 2,000 snoozed over the next two months, 3,000 finished over the last two, 500
    suggestions waiting for review and 4,500 open. The suggestions are stamped ten minutes ahead, so
    every row of the page being measured draws its drain line."""
    now = datetime.now().astimezone()
    rows = []
    for i in range(10_000):
        kind = ("snoozed",) * 4 + ("done",) * 6 + ("fresh",) + ("open",) * 9
        kind = kind[i % 20]
        created = iso(now + timedelta(minutes=10)) if kind == "fresh" else iso(now - timedelta(minutes=(i * 13) % (30 * 24 * 60)))
        updated = iso(now - timedelta(minutes=(i * 17) % (60 * 24 * 60))) if kind == "done" else created
        checkin = iso(now + timedelta(minutes=60 + (i * 19) % (60 * 24 * 60))) if kind == "snoozed" else None
        rows.append((str(uuid.uuid4()), f"Task number {i}", i % 101, (i * 7) % 101, "open" if kind == "fresh" else kind,
                     created, updated, "tasks" if kind in ("snoozed", "done") else "case-1", None, None, None, checkin,
                     1 if kind == "fresh" else 0))
    with sqlite3.connect(path) as db:
        db.execute("DELETE FROM task")
        db.execute("DELETE FROM event")
        insert_tasks(db, rows)


def started(app):
    app.launch()
    app.attach()
    main = app.page("main")
    wait_frame_ready(main, timeout=60)
    wait_until(lambda: main.execute("return document.querySelector('.vl-brief-x') !== null"), timeout=30, what="the Brief")
    main.execute("document.querySelector('.vl-brief-x').click()")
    wait_until(lambda: main.execute("return !document.querySelector('.vl-brief-scrim')"), timeout=30, what="the Brief closed")
    return main


def rounds(main, n, act, ready, reset, unready):
    return main.execute_async(ROUNDS % (act, ready, reset, unready), n)


def figures(pair):
    return f"median {pair[0]:.1f} ms, worst {pair[1]:.1f} ms"


def run(build, table):
    app = App(build)
    seed_settings(app, {**SETTLED_USER, "window.maximized": "false", "window.x": "0", "window.y": "0",
                        "window.w": "1400", "window.h": "900"})
    rows = []
    try:
        started(app)
        stop_keeping_folder(app)
        db = os.path.join(user_folder(app), "vorlane.db")

        fill_calendar(db)
        main = started(app)
        month_open = rounds(main, 10, CLICK_SIDE.format("Calendar"), "!!document.querySelector('.vl-cal-weeks')",
                            CLICK_CASE, "!document.querySelector('.vl-cal')")
        month_step = rounds(main, 20, CLICK_STEP, f"{TITLE} !== window.__yxTitle",
                            f"window.__yxTitle = {TITLE}", "true")
        week_open = rounds(main, 10, CLICK_MODE.format("Week"), "!!document.querySelector('.vl-cal-week-view')",
                           CLICK_MODE.format("Month"), "!!document.querySelector('.vl-cal-weeks')")
        week_step = rounds(main, 20, CLICK_STEP, f"{TITLE} !== window.__yxTitle",
                           f"window.__yxTitle = {TITLE}", "true")
        main.execute(CLICK_CASE)
        wait_until(lambda: main.execute("return document.querySelectorAll('.vl-grid .vl-ev').length") == 200,
                   what="200 blocks on the planner")
        block = main.execute("return document.querySelector('.vl-grid .vl-ev').dataset.taskId")
        preview = main.execute_async(PREVIEW, block, 100)
        stop_keeping_folder(app)

        fill_reviews(db)
        main = started(app)
        reviews = {}
        for name in ("Snoozed", "Completed", "Recently Added"):
            reviews[name] = rounds(main, 10, CLICK_SIDE.format(name), "!!document.querySelector('.vl-rev-run')",
                                   CLICK_CASE, "!document.querySelector('.vl-rev')")
    finally:
        app.close()

    where = "5,000 tasks, 1,000 events, all cases"
    rows.append((f"month, first render (sidebar click -> painted), {where}", figures(month_open) + " (10 opens)"))
    rows.append((f"month, re-render (next / previous month -> painted), {where}", figures(month_step) + " (20 steps)"))
    rows.append((f"week, first render (Week tab -> painted), {where}", figures(week_open) + " (10 switches)"))
    rows.append((f"week, re-render (next / previous week -> painted), {where}", figures(week_step) + " (20 steps)"))
    rows.append(("day planner, preview update per pointer move (200 blocks on the day)", figures(preview) + " (100 moves)"))
    for name, pair in reviews.items():
        listed = {"Snoozed": "2,000 snoozed", "Completed": "3,000 done", "Recently Added": "500 suggestions"}[name]
        rows.append((f"{name} page, first render (sidebar click -> painted), 10,000 tasks, {listed}", figures(pair) + " (10 opens)"))
    table("calendar, day planner and review pages (measured in the program)", rows)
    return {"preview_ms": preview[0], "preview_worst_ms": preview[1]}
