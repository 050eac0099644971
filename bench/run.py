#!/usr/bin/env python3
"""`make bench`: the program's performance figures, printed as tables (never asserted).

Runs inside one private desktop session: the start-up and memory figures of the real program, the
page round trips through the command bridge, then every bench program the build made
(bench/*/yx_bench_*)."""
import glob
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "e2e"))


def table(title, rows):
    print(f"\n{title}")
    width = max(len(r[0]) for r in rows)
    for name, value in rows:
        print(f"  {name:<{width}}  {value}")


def process_tree(pid):
    """The pid and every descendant's (WebKit's web and network processes)."""
    pids, frontier = [pid], [pid]
    while frontier:
        parent = frontier.pop()
        for child in subprocess.run(["pgrep", "-P", str(parent)], capture_output=True, text=True).stdout.split():
            pids.append(int(child))
            frontier.append(int(child))
    return pids


def status_kib(pid, field):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def proportional_kib(pid):
    """The process's proportional set size: its share of every page it maps."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def startup_and_memory(build, runs=5):
    from harness import App, wait_until
    mapped, first_script, idle_rss, idle_pss, peak_rss = [], [], [], [], []
    for _ in range(runs):
        app = App(build)
        start = time.time()
        app.launch()
        try:
            def main_mapped():
                main = app.x_windows().get("Yoxel")
                return main is not None and app.is_mapped(main)

            wait_until(main_mapped, timeout=30, interval=0.005, what="main window mapped")
            mapped.append((time.time() - start) * 1000)
            app.attach()
            wd = app.page("main")
            t = wd.execute("const n = performance.getEntriesByType('navigation')[0];"
                           "return performance.timeOrigin + n.domContentLoadedEventStart;")
            first_script.append(t - start * 1000)
            time.sleep(5)  # idle
            pids = process_tree(app.proc.pid)
            idle_rss.append(sum(status_kib(p, "VmRSS") for p in pids) / 1024)
            idle_pss.append(sum(proportional_kib(p) for p in pids) / 1024)
            peak_rss.append(sum(status_kib(p, "VmHWM") for p in pids) / 1024)
        finally:
            app.close()
    med = statistics.median
    table("start-up (median of %d launches, empty database)" % runs, [
        ("process start -> main window mapped", f"{med(mapped):.0f} ms (worst {max(mapped):.0f} ms)"),
        ("process start -> main page's first script done", f"{med(first_script):.0f} ms (worst {max(first_script):.0f} ms)"),
    ])
    table("memory, all processes of the program (UI, web and network processes)", [
        ("resident, idle 5 s after start", f"{med(idle_rss):.0f} MiB"),
        ("proportional (shared pages split between processes), idle", f"{med(idle_pss):.0f} MiB"),
        ("peak resident (sum of each process's peak)", f"{med(peak_rss):.0f} MiB"),
    ])


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    if "YX_DESKTOP_TMP" not in os.environ:
        sys.exit(subprocess.call([os.path.join(ROOT, "tools", "with-desktop.sh"), "--wm", "--",
                                  sys.executable, __file__, build]))
    startup_and_memory(build)
    for module in sorted(glob.glob(os.path.join(HERE, "bench_*.py"))):
        name = os.path.basename(module)[:-3]
        __import__(name).run(build, table)
    for program in sorted(glob.glob(os.path.join(build, "bench", "*", "yx_bench_*"))):
        if os.access(program, os.X_OK):
            print(f"\n== {os.path.basename(program)}", flush=True)
            subprocess.call([program])


if __name__ == "__main__":
    sys.path.insert(0, HERE)
    main()
