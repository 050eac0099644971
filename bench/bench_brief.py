"""The Brief with many tasks: ranking and building the brief in the page, and process start to the
Brief painted."""
import os
import statistics
import time

from harness import App, wait_until
from bench_data import fill_tasks, stop_keeping_folder

PAINTED = ("const e = performance.getEntriesByName('vl:brief-painted', 'mark')[0];"
           "return e ? performance.timeOrigin + e.startTime : null;")
BUILT = "return performance.getEntriesByName('vl:brief-built', 'measure').map(e => e.duration);"

def launch_until_painted(app):
    started = time.time() * 1000
    app.launch()
    app.attach()
    main = app.page("main")
    painted = wait_until(lambda: main.execute(PAINTED), timeout=60, what="the Brief painted")
    return main, painted - started


def run(build, table, launches=5):
    folder_app = App(build)
    built, start_to_brief_1k, start_to_brief_10k = [], [], []
    try:
        launch_until_painted(folder_app)
        stop_keeping_folder(folder_app)
        db = os.path.join(folder_app.home, ".local", "share", "app.yoxel.vorlane", "vorlane.db")
        fill_tasks(db, 1_000)
        for _ in range(launches):
            _, ms = launch_until_painted(folder_app)
            start_to_brief_1k.append(ms)
            stop_keeping_folder(folder_app)
        fill_tasks(db, 9_000)
        for _ in range(launches):
            main, ms = launch_until_painted(folder_app)
            start_to_brief_10k.append(ms)
            built.extend(main.execute(BUILT))
            stop_keeping_folder(folder_app)
    finally:
        folder_app.close()

    med = statistics.median
    table("the Brief (measured in the main page)", [
        ("rank 10,000 tasks and build the brief (each drawing)",
         f"median {med(built):.2f} ms, worst {max(built):.2f} ms ({len(built)} drawings)"),
        ("process start -> Brief painted, 1,000 tasks",
         f"median {med(start_to_brief_1k):.0f} ms, worst {max(start_to_brief_1k):.0f} ms ({launches} launches)"),
        ("process start -> Brief painted, 10,000 tasks",
         f"median {med(start_to_brief_10k):.0f} ms, worst {max(start_to_brief_10k):.0f} ms ({launches} launches)"),
    ])
