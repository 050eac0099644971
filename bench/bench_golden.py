"""The golden layout: process start to the golden frame painted with 1,000 and 10,000 tasks in the
shown case, the redraw after one task edit (a tick in the ladder, click to the next frame), and the
frames while the detail drawer opens in a 1600-pixel window (how many took longer than 16.7 ms)."""
import os
import statistics

from harness import SETTLED_USER, App, seed_settings, user_folder, wait_until
from bench_data import stop_keeping_folder
from bench_shell import fill, launch

CLOSE_BRIEFING = ("const x = document.querySelector('.g-brief-x'); if (x) x.click();"
                  "return !document.querySelector('.g-brief-scrim');")

# Ticks the first Next row done (it leaves the ladder and the next task moves up), timing each from
# the click to the frame after it.
EDIT = """
const [n, done] = [arguments[0], arguments[1]];
const frame = () => new Promise(r => requestAnimationFrame(() => r()));
(async () => {
  const times = [];
  for (let i = 0; i < n; i++) {
    const row = () => document.querySelector('.g-tier[data-tier=next] .g-row-title').textContent;
    const was = row();
    const start = performance.now();
    document.querySelector('.g-tier[data-tier=next] .g-tick').click();
    while (row() === was) await frame();
    await frame();
    times.push(performance.now() - start);
    await frame();
  }
  times.sort((a, b) => a - b);
  done([times[Math.floor(n / 2)], times[n - 1]]);
})();
"""

# Opens the first Next row's drawer and records every frame until it rests, then closes it at once.
DRAWER = """
const [n, done] = [arguments[0], arguments[1]];
const frame = () => new Promise(r => requestAnimationFrame(t => r(t)));
const phase = () => (document.querySelector('.vl-origin-morph-shell') || {dataset: {}}).dataset.morphPhase;
(async () => {
  // For comparison: the frames of the same window at rest.
  const still = [];
  let at = await frame();
  for (let i = 0; i < 60; i++) { const t = await frame(); still.push(t - at); at = t; }
  const gaps = [];
  for (let i = 0; i < n; i++) {
    let last = await frame();
    document.querySelector('.g-tier[data-tier=next] .g-row-open').click();
    while (phase() !== 'open') { const t = await frame(); gaps.push(t - last); last = t; }
    document.querySelector('.g-detail .g-x').click();
    while (phase()) await frame();
  }
  still.sort((a, b) => a - b);
  done([gaps.length, gaps.filter(g => g > 16.7).length, Math.max(...gaps), still[30]]);
})();
"""


def run(build, table, launches=3):
    med = statistics.median
    app = App(build)
    seed_settings(app, {**SETTLED_USER, "shell": "golden", "window.maximized": "false", "window.x": "0",
                        "window.y": "0", "window.w": "1600", "window.h": "900"})
    painted, edits, drawer = {}, None, None
    try:
        launch(app)
        stop_keeping_folder(app)
        db = os.path.join(user_folder(app), "vorlane.db")
        for tasks in (1_000, 10_000):
            fill(db, tasks, 1)
            painted[tasks] = []
            for _ in range(launches):
                _, _, p = launch(app)
                painted[tasks].append(p)
                stop_keeping_folder(app)
        main, _, _ = launch(app)
        wait_until(lambda: main.execute(CLOSE_BRIEFING), timeout=20, what="the briefing closed")
        edits = main.execute_async(EDIT, 20)
        drawer = main.execute_async(DRAWER, 5)
    finally:
        app.close()

    rows = [(f"process start -> golden frame painted, {tasks:,} tasks in the shown case",
             f"median {med(times):.0f} ms, worst {max(times):.0f} ms ({launches} launches)")
            for tasks, times in painted.items()]
    rows.append(("one task edit (a row ticked done in the ladder), click -> frame painted, 10,000 tasks",
                 f"median {edits[0]:.1f} ms, worst {edits[1]:.1f} ms (20 edits)"))
    rows.append(("detail drawer opening at 1600 px, 10,000 tasks: frames over 16.7 ms",
                 f"{drawer[1]} of {drawer[0]} frames (5 openings), longest {drawer[2]:.1f} ms"
                 f" (median frame of the window at rest: {drawer[3]:.1f} ms)"))
    table("the golden layout (measured in the program)", rows)
