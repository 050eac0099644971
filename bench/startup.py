"""Start-up, idle cost and memory of the program, each beside the floor measured in the same run.

The floor (bench/floor) is our platform at its smallest: one window, one web view, a blank page from
the program's scheme; its page shows the window and paints. Launches of the floor and of the program
(a first launch on a new per-user folder, and later ones with 1,000 and with 50,000 tasks) are
alternated round by round, so that whatever else runs on the machine weighs on all of them alike;
figures are medians.

Every launch runs under WebKit automation (the only way to read the pages' timelines); the program
then writes its native start-up marks to its log (platform/startup_marks.h). Times are from the
moment the process was spawned. WebDriver attaches only once the window is shown, after a pause,
so that it does not weigh on the launch it measures."""
import os
import shutil
import statistics
import subprocess
import time

from harness import SETTLED_USER, App, free_port, listening, seed_settings, wait_until
import inspector
import procs

# In launch order; the page's own marks come from its performance timeline.
MARKS = [
    ("libraries-loaded", "libraries loaded (main entered)"),
    ("web-context-ready", "web context ready"),
    ("web-process-up", "web process up (first load started)"),
    ("first-scheme-request", "first scheme request"),
    ("first-script", "first script (page module runs)"),
    ("database-ready", "database ready"),
    ("window-shown", "window shown (mapped, as the X server reports it)"),
    ("frame-ready", "frame drawn from the data (floor: first frame)"),
    ("painted", "Brief painted (floor: first frame)"),
    ("first-contentful-paint", "first contentful paint (WebKit's own; floor: none, its page is blank)"),
]

PAGE_MARKS = (
    "const t0 = performance.timeOrigin;"
    "const mark = n => { const e = performance.getEntriesByName(n, 'mark')[0]; return e ? t0 + e.startTime : null; };"
    "const end = n => { const e = performance.getEntriesByName(n, 'measure')[0];"
    "  return e ? t0 + e.startTime + e.duration : null; };"
    "return {'first-script': mark('vl:first-script'), 'database-ready': end('vl:database-ready'),"
    "  'frame-ready': mark('vl:frame-ready') || mark('vl:painted'),"
    "  'painted': mark('vl:brief-painted') || mark('vl:painted'),"
    "  'first-contentful-paint': (e => e ? t0 + e.startTime : null)("
    "    performance.getEntriesByName('first-contentful-paint', 'paint')[0]),"
    "  'brief-open': !!document.querySelector('[role=dialog][aria-label=\"Login briefing\"]')};"
)
WINDOW_MAPPED = None  # set by run(): this build's bench/xwatch/yx_window_mapped
BRIEF_OPEN = "return !!document.querySelector('[role=dialog][aria-label=\"Login briefing\"]');"
PAGE_IDLE = ("performance.getEntriesByName('vl:frame-ready').length > 0 && "
             "!document.querySelector('[role=dialog][aria-label=\"Login briefing\"]')")


class Variant:
    """A build of the program with extra environment: what one column shows. The floor is this
    build's (`floor_build`), whatever the variant: an earlier commit may have none."""

    def __init__(self, name, build, env=None, floor_build=None):
        self.name, self.build, self.env = name, build, env or {}
        self.floor_build = floor_build or build

    def binary(self, which):
        if which == "floor":
            return os.path.join(self.floor_build, "bench", "floor", "yx_floor_host")
        return os.path.join(self.build, "src", "app", "yoxel")


def native_marks(app):
    marks = {}
    try:
        with open(app.log_path) as f:
            for line in f:
                if line.startswith("yx-startup-mark "):
                    _, name, us = line.split()
                    marks[name] = int(us) / 1000
    except OSError:
        pass
    return marks


def launch(variant, which, home_from=None):
    """Starts the floor or the program (in a copy of `home_from`, else a new HOME); answers the app
    and its marks in ms since the spawn, once the window is shown and the page has painted."""
    app = App(variant.build, env=variant.env)
    app.binary = variant.binary(which)
    if home_from:
        shutil.rmtree(app.home)
        shutil.copytree(home_from, app.home, symlinks=True)
    # The X server's word for when the window was mapped: the same for every build, marks or not.
    watcher = subprocess.Popen([WINDOW_MAPPED, "Yoxel"], stdout=subprocess.PIPE, text=True)
    try:
        assert watcher.stdout.readline().strip() == "ready"
        spawned = time.time() * 1000
        app.launch()
        shown = int(watcher.stdout.readline()) / 1000
    finally:
        watcher.kill()
        watcher.wait()
    time.sleep(1.5)  # let the page finish its first frames before WebDriver attaches
    app.attach()
    page = app.page("main")
    # Ready: the frame drawn from the data, and the Brief painted when the launch shows one (a new
    # user's first launch shows the onboarding instead).
    page_marks = wait_until(
        lambda: (lambda m: m if m["frame-ready"] and (m["painted"] or not m["brief-open"]) else None)(
            page.execute(PAGE_MARKS)), timeout=60, what="the page drawn")
    page_marks.pop("brief-open")
    marks = {name: at - spawned for name, at in {**native_marks(app), **page_marks, "window-shown": shown}.items() if at}
    return app, page, marks


def seeded_home(variant, tasks):
    """A per-user folder after one launch, with `tasks` open tasks in its database."""
    from bench_data import fill_tasks
    app, _, _ = launch(variant, "program")
    try:
        app.stop_keeping_home()
        fill_tasks(os.path.join(app.home, ".local", "share", "app.yoxel.vorlane", "vorlane.db"), tasks)
        seed_settings(app, SETTLED_USER)  # through onboarding and the tour: the launch shows the Brief
        keep = os.path.join(app.tmp + "-seed")
        shutil.copytree(app.home, keep, symlinks=True)
        return keep
    finally:
        app.close()


# The program's launches of each round: a first launch, and later ones with this many open tasks
# (the window is shown before the lists load, so its time should not grow with them).
TASK_CASES = (("tasks_1000", 1_000), ("tasks_50000", 50_000))
PROGRAM_CASES = ("first",) + tuple(case for case, _ in TASK_CASES)


def startup(variants, rounds):
    """{variant: {case: {mark: [ms per launch]}}} for the floor, a first launch and TASK_CASES."""
    homes = {(v.name, case): seeded_home(v, tasks) for v in variants for case, tasks in TASK_CASES}
    results = {v.name: {case: {} for case in ("floor",) + PROGRAM_CASES} for v in variants}
    try:
        for r in range(rounds):
            order = variants[r % len(variants):] + variants[:r % len(variants)]
            for v in order:
                launches = [("floor", "floor", None), ("first", "program", None)] + [
                    (case, "program", homes[v.name, case]) for case, _ in TASK_CASES]
                for case, which, home in launches:
                    app, _, marks = launch(v, which, home)
                    app.close()
                    for name, ms in marks.items():
                        results[v.name][case].setdefault(name, []).append(ms)
    finally:
        for home in homes.values():
            shutil.rmtree(home, ignore_errors=True)
    return results


# The floor's window is the main window at its configured size; for memory the program's window is
# given the same size (it opens maximized by default), so that both draw the same number of pixels.
FLOOR_SIZED_WINDOW = {"window.maximized": "false", "window.x": "0", "window.y": "0", "window.w": "1100",
                      "window.h": "760"}
GROWTH_TASKS = 50_000


def sized_home(variant, tasks):
    """seeded_home with `tasks` open tasks and the program's window at the floor's size."""
    from bench_data import fill_tasks
    home = seeded_home(variant, min(tasks, 1_000))
    db = os.path.join(home, ".local", "share", "app.yoxel.vorlane", "vorlane.db")
    if tasks > 1_000:
        fill_tasks(db, tasks - 1_000)
    import sqlite3
    with sqlite3.connect(db) as conn:
        conn.executemany("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)", list(FLOOR_SIZED_WINDOW.items()))
    return home


def idle_and_memory(variant):
    """Idle cost per process with the Brief open and after it closed (program, 1,000 tasks) and
    idle (floor); memory of each after that; the program's memory and window shown with 50,000
    tasks (growth with the task count); and WebKit's own split of the 1,000-task page's memory."""
    out = {}
    app, _, _ = launch(variant, "floor")
    try:
        out["floor"] = {"idle": procs.idle_cost(app.proc.pid), "memory": procs.memory(variant.floor_build, app.proc.pid)}
    finally:
        app.close()
    for tasks in (1_000, GROWTH_TASKS):
        home = sized_home(variant, tasks)
        app, page, marks = launch(variant, "program", home)
        try:
            brief_open = procs.idle_cost(app.proc.pid) if tasks == 1_000 and page.execute(BRIEF_OPEN) else None
            wait_until(lambda: not page.execute(BRIEF_OPEN), timeout=60, interval=1, what="the Brief closed")
            time.sleep(2)
            figures = {"memory": procs.memory(variant.floor_build, app.proc.pid), "window_shown_ms": marks.get("window-shown")}
            if tasks == 1_000:
                out["program"] = {"idle_brief_open": brief_open, "idle": procs.idle_cost(app.proc.pid), **figures}
            else:
                out[f"program_{tasks}"] = figures
        finally:
            app.close()
            if tasks == 1_000:
                out["page_categories"] = page_categories(variant, home)
            shutil.rmtree(home, ignore_errors=True)
    return out


INSPECT_AFTER_S = 15


def page_categories(variant, home):
    """WebKit's categories of the web process's memory (the JavaScript heap, the rest) once the
    program started in `home` is idle, before and after a full garbage collection, read through
    WebKit's remote inspector: a launch of its own, as the inspector and WebDriver cannot serve
    the same launch."""
    port = free_port()
    app = App(variant.build, env={**variant.env, "YX_TEST_AUTOMATION": "1",
                                  "WEBKIT_INSPECTOR_HTTP_SERVER": f"127.0.0.1:{port}"})
    shutil.rmtree(app.home)
    shutil.copytree(home, app.home, symlinks=True)
    spawned = time.monotonic()
    app.launch(automation=False)
    address = f"127.0.0.1:{port}"
    page = None
    try:
        wait_until(lambda: listening(port), timeout=60, what="the inspector")
        # A connection while the pages are still loading brought the program down (WebKit 2.50's
        # inspector server, the page targets changing under it): the first is made once they are in.
        time.sleep(max(0.0, spawned + INSPECT_AFTER_S - time.monotonic()))
        page = wait_until(lambda: _inspect(address), timeout=60, interval=0.5, what="the main page's inspector")
        wait_until(lambda: page.evaluate(PAGE_IDLE), timeout=60, interval=1, what="the Brief closed")
        time.sleep(2)
        return {"before_gc": inspector.memory_categories(page),
                "after_gc": inspector.memory_categories(page, collect=True)}
    except (OSError, AssertionError) as error:
        print(f"WebKit's memory categories not read: {error}")
        return None
    finally:
        if page:
            page.close()
        app.close()


def _inspect(address):
    try:
        return inspector.Page(address, 1)
    except OSError:
        return None


def _ratio(value, floor):
    return f"{value / floor:.2f}x" if value is not None and floor else "-"


def print_startup(table, results, variants):
    med = statistics.median
    for v in variants:
        r = results[v.name]
        rows = []
        for name, label in MARKS:
            floor = r["floor"].get(name)
            floor_ms = med(floor) if floor else None
            cells = []
            for case in PROGRAM_CASES:
                values = r[case].get(name)
                if values:
                    cells.append(f"{med(values):6.0f} ms ({_ratio(med(values), floor_ms)})")
                else:
                    cells.append(f"{'-':>9}          ")
            floor_cell = f"floor {floor_ms:6.0f} ms" if floor_ms else f"floor {'-':>6}   "
            rows.append((label, floor_cell + " | " + " | ".join(cells)))
        n = len(r["floor"].get("window-shown", []))
        table(f"start-up [{v.name}]: ms from spawn, median of {n} launches each; columns: floor | program, first "
              "launch (ratio to floor) | program, 1,000 tasks (ratio) | program, 50,000 tasks (ratio)", rows)


def print_idle_and_memory(table, idle, variants):
    for v in variants:
        r = idle[v.name]
        rows = []
        for label, cost in (("floor, idle", r["floor"]["idle"]), ("program, Brief open", r["program"]["idle_brief_open"]),
                            ("program, Brief closed", r["program"]["idle"])):
            if not cost:
                rows.append((label, "(the Brief was not open)"))
                continue
            parts = [f"{k} {c['cpu_ms_per_s']:.1f} ms/s, {c['wakeups_per_s']:.0f} wake-ups/s" for k, c in sorted(cost.items())]
            total_cpu = sum(c["cpu_ms_per_s"] for c in cost.values())
            total_wake = sum(c["wakeups_per_s"] for c in cost.values())
            rows.append((label, f"all {total_cpu:.1f} ms/s, {total_wake:.0f}/s; " + "; ".join(parts)))
        table(f"idle CPU and wake-ups per process [{v.name}] (5 s each)", rows)
        fm, pm = r["floor"]["memory"], r["program"]["memory"]
        rows = []
        for label, key in (("union of resident pages, each counted once", "union_mib"),
                           ("union of anonymous pages", "union_anon_mib"),
                           ("sum of resident sizes", "rss_sum_mib"), ("sum of anonymous resident sizes", "anon_sum_mib")):
            f, p = fm[key], pm[key]
            if f is None or p is None:
                rows.append((label, "not available (page frames need root)"))
            else:
                rows.append((label, f"program {p:.0f} MiB, floor {f:.0f} MiB ({_ratio(p, f)})"))
        for kind in sorted(pm["processes"]):
            p = pm["processes"][kind]
            f = fm["processes"].get(kind)
            floor_text = f"; floor {f['rss_mib']:.0f} / {f['anon_mib']:.0f}" if f else ""
            rows.append((f"{kind} process: resident / anonymous",
                         f"{p['rss_mib']:.0f} / {p['anon_mib']:.0f} MiB{floor_text}"))
        for kind in sorted(pm["processes"]):
            p = pm["processes"][kind].get("breakdown_mib", {})
            f = fm["processes"].get(kind, {}).get("breakdown_mib", {})
            cells = [f"{k} {p.get(k, 0):.1f}" + (f" ({f.get(k, 0):.1f})" if kind in fm["processes"] else "")
                     for k in sorted(set(p) | set(f), key=lambda k: -p.get(k, 0))]
            rows.append((f"{kind} process, resident MiB by mapping (floor's)", "; ".join(cells)))
        grown = r.get(f"program_{GROWTH_TASKS}", {}).get("memory")
        if grown:
            for kind in sorted(grown["processes"]):
                g = grown["processes"][kind]
                rows.append((f"{kind} process with {GROWTH_TASKS:,} tasks: resident / anonymous",
                             f"{g['rss_mib']:.0f} / {g['anon_mib']:.0f} MiB"))
        categories = r.get("page_categories")
        if categories:
            for label, key in (("web process as WebKit counts it, MiB", "before_gc"),
                               ("the same after a full garbage collection", "after_gc")):
                cells = [f"{k} {mib:.1f}" for k, mib in categories[key].items() if mib >= 0.05]
                rows.append((label, "; ".join(cells)))
        table(f"memory after the Brief closed [{v.name}] (floor: idle after its first frame; the program's window "
              "at the floor's size)", rows)


def run(variants, table, results, rounds=5, launches=True):
    """The start-up launches (unless `launches` is false: idle cost and memory only), then idle
    cost and memory."""
    global WINDOW_MAPPED
    WINDOW_MAPPED = os.path.join(variants[0].build, "bench", "xwatch", "yx_window_mapped")
    if launches:
        start = startup(variants, rounds)
        print_startup(table, start, variants)
        med = statistics.median
        results["startup"] = {v: {case: {m: med(ms) for m, ms in marks.items()} for case, marks in cases.items()}
                              for v, cases in start.items()}
    idle = {v.name: idle_and_memory(v) for v in variants}
    print_idle_and_memory(table, idle, variants)
    results["idle_and_memory"] = idle
