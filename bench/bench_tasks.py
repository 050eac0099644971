"""The task list with one case of 10,000 open tasks (20 sections, 1,000 subtasks), measured in the
program's page: the case selected to its rows painted, frames while scrolling the whole list, the
last task dragged to the top (to the order painted and to the last write committed), "+ Task" to
its editor focused, typing 200 characters into a title, and Rank without the AI."""
import os
import sqlite3
import statistics
import time

from harness import SETTLED_USER, App, seed_settings, user_folder, wait_frame_ready, wait_until
from bench_data import stop_keeping_folder

SECTIONS, TOP_LEVEL, SUBTASKS = 20, 8_980, 1_000  # 10,000 open items in all

FRAME = "const frame = () => new Promise(r => requestAnimationFrame(t => r(t)));"

# From a click on another case and back on "Tasks" to the rows painted (the frame after they are there).
SELECT_CASE = FRAME + """
const done = arguments[0];
const item = name => [...document.querySelectorAll('.vl-side-cases .vl-side-item')].find(e => e.textContent.includes(name));
(async () => {
  item('Other').click();
  while (document.querySelector('.vl-rows [data-task-id]')) await frame();
  await frame();
  const start = performance.now();
  item('Tasks').click();
  while (!document.querySelector('.vl-rows [data-task-id]')) await frame();
  await frame();
  done(performance.now() - start);
})();
"""

# Scrolls the port from top to bottom, 600 px a frame, and answers the frame intervals.
SCROLL = FRAME + """
const done = arguments[0]; const port = document.querySelector('.vl-rows');
(async () => {
  port.scrollTop = 0; await frame(); await frame();
  const gaps = []; let last = await frame();
  while (port.scrollTop + port.clientHeight < port.scrollHeight - 1) {
    port.scrollTop += 600; const t = await frame(); gaps.push(t - last); last = t;
  }
  done(gaps);
})();
"""

# Drags the last top-level task onto the top of the first row (the page's own drag events), and
# times the drop to the new order painted and to the last write committed.
DRAG_LAST_TO_TOP = FRAME + """
const done = arguments[0];
const rows = () => [...document.querySelectorAll('.vl-rows .vl-row2:not(.vl-row2-sub)')];
(async () => {
  const port = document.querySelector('.vl-rows');
  port.scrollTop = port.scrollHeight; await frame(); await frame();
  const last = rows().at(-1); const id = last.dataset.taskId;
  const dt = new DataTransfer();
  last.dispatchEvent(new DragEvent('dragstart', {bubbles: true, cancelable: true, dataTransfer: dt}));
  await frame();
  port.scrollTop = 0; await frame(); await frame();
  const first = document.querySelector('.vl-rows [data-task-id]');
  const r = first.getBoundingClientRect();
  const at = {bubbles: true, cancelable: true, dataTransfer: dt, clientX: r.left + 20, clientY: r.top + 2};
  first.dispatchEvent(new DragEvent('dragover', at));
  await frame();
  performance.clearMarks('vl:list-drop-committed');
  const start = performance.now();
  first.dispatchEvent(new DragEvent('drop', at));
  while (document.querySelector('.vl-rows [data-task-id]').dataset.taskId !== id) await frame();
  await frame();
  const painted = performance.now() - start;
  while (!performance.getEntriesByName('vl:list-drop-committed').length) await new Promise(r => setTimeout(r, 20));
  last.dispatchEvent(new DragEvent('dragend', {bubbles: true, dataTransfer: dt}));
  done([painted, performance.getEntriesByName('vl:list-drop-committed')[0].startTime - start]);
})();
"""

# "+ Task" to its title editor focused.
NEW_TASK = FRAME + """
const done = arguments[0];
(async () => {
  const button = [...document.querySelectorAll('.vl-actionbar-btn')].find(b => b.textContent.startsWith('+ Task'));
  const start = performance.now(); button.click();
  while (!(document.activeElement && document.activeElement.classList.contains('vl-edit-title'))) await frame();
  done(performance.now() - start);
})();
"""

# Records frames and each keystroke's input to the next frame while the driver types.
TYPING_START = """
window.__yxTyping = {gaps: [], keys: []};
let last = null;
const loop = t => { if (!window.__yxTyping) return; if (last !== null) window.__yxTyping.gaps.push(t - last); last = t; requestAnimationFrame(loop); };
requestAnimationFrame(loop);
document.activeElement.addEventListener('input', () => {
  const at = performance.now();
  requestAnimationFrame(() => window.__yxTyping && window.__yxTyping.keys.push(performance.now() - at));
});
"""
TYPING_END = "const r = window.__yxTyping; window.__yxTyping = null; return r;"

# Rank (no AI key on this installation): to the ranked order painted and to its last toast.
RANK = FRAME + """
const done = arguments[0];
(async () => {
  // The first rows drawn, in order (a long list draws only those near the viewport).
  const shown = () => [...document.querySelectorAll('.vl-rows [data-task-id]')].slice(0, 20).map(e => e.dataset.taskId).join();
  const before = shown();
  const button = [...document.querySelectorAll('.vl-actionbar-btn')].find(b => b.textContent.includes('Rank'));
  const start = performance.now(); button.click();
  while (shown() === before) await frame();
  await frame();
  const painted = performance.now() - start;
  const last = 'Ranked on flags and dates — Yoxel could not be reached.';
  while (![...document.querySelectorAll('.vl-toast')].some(t => t.textContent.includes(last))) await new Promise(r => setTimeout(r, 20));
  done([painted, performance.now() - start]);
})();
"""


def fill(path):
    """One case: 20 sections of top-level tasks, numbered, with one subtask under each of the first
    1,000 tasks; an empty case to switch from."""
    now = time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime())
    rows, order = [], 0
    per_section = TOP_LEVEL // SECTIONS
    for s in range(SECTIONS):
        order += 10
        rows.append((f"h{s}", f"Section {s}", 45, 55, order, None, "heading"))
        for i in range(per_section + (TOP_LEVEL % SECTIONS if s == SECTIONS - 1 else 0)):
            n = len(rows)
            order += 10
            rows.append((f"t{n}", f"Task number {n}", n % 101, (n * 7) % 101, order, None, "task"))
    tops = [r[0] for r in rows if r[6] == "task"][:SUBTASKS]
    rows += [(f"s{i}", f"Step {i}", 45, 55, None, parent, "task") for i, parent in enumerate(tops)]
    with sqlite3.connect(path) as db:
        db.execute("DELETE FROM task")
        db.execute("INSERT OR IGNORE INTO cases (id,name,position,updated_at) VALUES ('other','Other',1,?)", (now,))
        db.executemany("INSERT INTO task (id,title,urgency,importance,sort_order,parent_id,kind,created_at,updated_at,"
                       "case_id) VALUES (?,?,?,?,?,?,?,?,?,'tasks')", [(*r, now, now) for r in rows])


def show_list(app, fill_database):
    """Launches `app` in a 1200 x 800 window on the database `fill_database` wrote (given its path),
    and closes the Brief: answers the main page, showing the task list of the default case."""
    seed_settings(app, {**SETTLED_USER, "window.maximized": "false", "window.x": "40", "window.y": "40",
                        "window.w": "1200", "window.h": "800"})
    app.launch()
    app.attach()
    wait_frame_ready(app.page("main"), timeout=60)
    stop_keeping_folder(app)
    fill_database(os.path.join(user_folder(app), "vorlane.db"))
    app.launch()
    app.attach()
    main = app.page("main")
    wait_frame_ready(main, timeout=120)
    main.click(".vl-brief-begin")
    wait_until(lambda: not main.execute("return !!document.querySelector('.vl-brief-scrim')"), what="the Brief closed")
    return main


def run(build, table):
    med = statistics.median
    app = App(build)
    try:
        main = show_list(app, fill)
        select = [main.execute_async(SELECT_CASE) for _ in range(3)]
        gaps = sorted(main.execute_async(SCROLL))
        painted, committed = main.execute_async(DRAG_LAST_TO_TOP)
        to_editor = main.execute_async(NEW_TASK)
        main.execute(TYPING_START)
        main.send_keys(main.find("input.vl-edit-title"), "x" * 200)
        wait_until(lambda: main.execute("return document.activeElement.value.length") >= 200,
                   timeout=60, what="200 characters typed")
        typing = main.execute(TYPING_END)
        main.press("Escape")
        rank_painted, rank_done = main.execute_async(RANK)
    finally:
        app.close()

    pct = lambda values, p: values[min(len(values) - 1, int(len(values) * p))]
    keys = sorted(typing["keys"])
    table("the task list, one case of 10,000 open tasks (20 sections, 1,000 subtasks)", [
        ("case selected -> rows painted", f"median {med(select):.0f} ms, worst {max(select):.0f} ms (3 selections)"),
        ("scrolling the whole list, frame time",
         f"median {med(gaps):.1f} ms, 95th percentile {pct(gaps, 0.95):.1f} ms, worst {gaps[-1]:.1f} ms ({len(gaps)} frames)"),
        ("last task dragged to the top: drop -> order painted", f"{painted:.0f} ms"),
        ("last task dragged to the top: drop -> last write committed", f"{committed:.0f} ms"),
        ("\"+ Task\" -> editor focused", f"{to_editor:.0f} ms"),
        ("typing 200 characters into a title: longest frame", f"{max(typing['gaps']):.1f} ms"),
        ("typing 200 characters into a title: keystroke -> paint",
         f"median {med(keys):.1f} ms, worst {keys[-1]:.1f} ms ({len(keys)} keystrokes)"),
        ("Rank without AI: -> ranked order painted", f"{rank_painted:.0f} ms"),
        ("Rank without AI: -> last write committed and said", f"{rank_done:.0f} ms"),
    ])
