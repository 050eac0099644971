"""A section of 500 tasks (50 of them with a subtask) deleted with "Delete section and its tasks", in
a case of 800 open items, measured in the program's page: from the menu entry to the section gone
from the painted list, and to the toast that follows the committed write (the 550 rows deleted and
queued in one transaction). Each round is undone before the next."""
import sqlite3
import statistics
import time

from harness import App, wait_until
from bench_tasks import show_list

BIG, OTHERS, SUBTASKS, ROUNDS = 500, 300, 50, 3

# Opens the big section's menu, picks the delete, and times it to the list painted without the
# heading and to the toast that says it is done.
DELETE_SECTION = """
const done = arguments[0];
const frame = () => new Promise(r => requestAnimationFrame(r));
const heading = () => [...document.querySelectorAll('.vl-rows .vl-heading')].find(h => h.textContent.includes('Big section'));
const said = () => [...document.querySelectorAll('.vl-toast-text')].some(t => t.textContent.startsWith('Deleted “Big section”'));
(async () => {
  heading().dispatchEvent(new MouseEvent('contextmenu', {bubbles: true, cancelable: true, clientX: 200, clientY: 120}));
  await frame();
  const entry = [...document.querySelectorAll('button')].find(b => b.textContent.trim() === 'Delete section and its tasks');
  const start = performance.now();
  entry.click();
  while (heading()) await frame();
  await frame();
  const painted = performance.now() - start;
  while (!said()) await new Promise(r => setTimeout(r, 5));
  done([painted, performance.now() - start]);
})();
"""

# The toast's Undo, then waits for the section to be drawn again.
UNDO = """
const done = arguments[0];
const frame = () => new Promise(r => requestAnimationFrame(r));
(async () => {
  document.querySelector('.vl-toast-undo').click();
  while (![...document.querySelectorAll('.vl-rows .vl-heading')].some(h => h.textContent.includes('Big section'))) await frame();
  done(true);
})();
"""


def fill(path):
    """The first section holds the 500 tasks (a subtask under each of the first 50); a second
    section holds 300 more."""
    now = time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime())
    rows, order = [], 0

    def add(id_, title, kind="task", parent=None):
        nonlocal order
        order += 10
        rows.append((id_, title, None if parent else order, parent, kind))

    add("big", "Big section", "heading")
    for i in range(BIG):
        add(f"b{i}", f"Task number {i}")
    for i in range(SUBTASKS):
        add(f"b{i}-s", f"Step of {i}", parent=f"b{i}")
    add("rest", "The rest", "heading")
    for i in range(OTHERS):
        add(f"r{i}", f"Other task {i}")
    with sqlite3.connect(path) as db:
        db.execute("DELETE FROM task")
        db.executemany("INSERT INTO task (id,title,sort_order,parent_id,kind,created_at,updated_at,case_id) "
                       "VALUES (?,?,?,?,?,?,?,'tasks')", [(*r, now, now) for r in rows])


def run(build, table):
    app = App(build)
    painted, committed = [], []
    try:
        main = show_list(app, fill)
        for _ in range(ROUNDS):
            to_paint, to_commit = main.execute_async(DELETE_SECTION)
            gone = app.select("SELECT COUNT(*) AS n FROM task WHERE deleted_at IS NOT NULL")[0]["n"]
            if gone != 1 + BIG + SUBTASKS:
                raise RuntimeError(f"the section delete left {gone} rows deleted, not {1 + BIG + SUBTASKS}")
            painted.append(to_paint)
            committed.append(to_commit)
            main.execute_async(UNDO)
            wait_until(lambda: app.select("SELECT COUNT(*) AS n FROM task WHERE deleted_at IS NOT NULL")[0]["n"] == 0,
                       timeout=60, what="the undo written")
    finally:
        app.close()

    med = statistics.median
    table(f"\"Delete section and its tasks\", a section of {BIG} tasks ({SUBTASKS} subtasks) in a case of "
          f"{BIG + OTHERS} tasks", [
        ("menu entry -> list painted without it", f"median {med(painted):.0f} ms, worst {max(painted):.0f} ms ({ROUNDS} rounds)"),
        ("menu entry -> written and said (toast)", f"median {med(committed):.0f} ms, worst {max(committed):.0f} ms"),
    ])
    return {"delete_section_painted_ms": med(painted), "delete_section_committed_ms": med(committed)}
