"""The Brief with many tasks: its ranking in Node (the one-pass brief beside scoring and sorting every
task, in one run), the same in the page at 10,000 tasks (the first drawing, cold, and a redrawing of
the same brief, warm), and process start to the Brief painted with 10,000 tasks; the same with 3,000 of
the tasks due and one in 29 planned, where reading the stored times is part of the ranking."""
import json
import os
import shutil
import statistics
import subprocess

import startup
from harness import wait_until
from bench_data import fill_tasks

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILT = "return performance.getEntriesByName('vl:brief-built', 'measure').map(e => e.duration);"
# A key press other than Escape is attention: the countdown stops and the Brief is drawn again.
REDRAW = "document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Shift', bubbles: true}));"


def in_node():
    out = subprocess.run(["npx", "vite-node", "bench/ranking.ts"], cwd=os.path.join(ROOT, "web"),
                         capture_output=True, text=True, check=True).stdout
    return json.loads(out.strip().splitlines()[-1])


def in_the_page(build, launches, before=None, dated=False):
    """This build's figures; with `before`, that build's first drawing too, launches alternated.
    `dated`: the 9,000 tasks added to the first 1,000 are dated (see `fill_tasks`)."""
    variant = startup.Variant("this build", build)
    home = startup.seeded_home(variant, 1_000)
    fill_tasks(os.path.join(home, ".local", "share", "app.yoxel.vorlane", "vorlane.db"), 9_000, dated=dated)
    cold, warm, painted, cold_before = [], [], [], []
    try:
        for _ in range(launches):
            if before:
                app, page, _ = startup.launch(startup.Variant("before", before), "program", home)
                try:
                    cold_before.append(page.execute(BUILT)[0])
                finally:
                    app.close()
            app, page, marks = startup.launch(variant, "program", home)
            try:
                painted.append(marks["painted"])
                first = page.execute(BUILT)
                page.execute(REDRAW)
                again = wait_until(lambda: (lambda b: b if len(b) > len(first) else None)(page.execute(BUILT)),
                                           timeout=10, what="the Brief drawn again")
                cold.append(first[0])
                warm.append(again[-1])
            finally:
                app.close()
    finally:
        shutil.rmtree(home, ignore_errors=True)
    return cold, warm, painted, cold_before


def run(build, table, launches=5, before=None):
    startup.WINDOW_MAPPED = os.path.join(build, "bench", "xwatch", "yx_window_mapped")
    node = in_node()
    cold, warm, painted, cold_before = in_the_page(build, launches, before)
    dated, dated_warm, _, dated_before = in_the_page(build, launches, before, dated=True)
    med = statistics.median
    table(f"the Brief's ranking, {node['tasks']:,} tasks of one case (Node, medians)", [
        ("scoring and sorting every task (as first built): cold / warm",
         f"{node['sorting']['cold']:.2f} ms / {node['sorting']['warm']:.2f} ms"),
        ("one pass, best few kept, times read for ranked tasks only, answer kept: cold / warm",
         f"{node['onePass']['cold']:.2f} ms / {node['onePass']['warm']:.3f} ms"),
    ])
    table(f"the Brief in the page, 10,000 tasks ({launches} launches, medians)", [
        ("build the brief, first drawing (cold)", f"{med(cold):.2f} ms (worst {max(cold):.2f} ms)"),
        ("build the brief, drawn again (warm)", f"{med(warm):.3f} ms (worst {max(warm):.3f} ms)"),
        ("process start -> Brief painted", f"{med(painted):.0f} ms (worst {max(painted):.0f} ms)"),
    ] + ([("build the brief, first drawing (cold), the --before build",
           f"{med(cold_before):.2f} ms (worst {max(cold_before):.2f} ms)")] if cold_before else []))
    table(f"the Brief in the page, 10,000 tasks, 3,000 due and 1 in 29 planned ({launches} launches, medians)", [
        ("build the brief, first drawing (cold)", f"{med(dated):.2f} ms (worst {max(dated):.2f} ms)"),
        ("build the brief, drawn again (warm)", f"{med(dated_warm):.3f} ms (worst {max(dated_warm):.3f} ms)"),
    ] + ([("build the brief, first drawing (cold), the --before build",
           f"{med(dated_before):.2f} ms (worst {max(dated_before):.2f} ms)")] if dated_before else []))
    figures = {"node": node,
               "page_10000": {"cold_ms": med(cold), "warm_ms": med(warm), "painted_ms": med(painted)},
               "page_10000_dated": {"cold_ms": med(dated), "warm_ms": med(dated_warm)}}
    if cold_before:
        figures["page_10000"]["cold_ms_before"] = med(cold_before)
        figures["page_10000_dated"]["cold_ms_before"] = med(dated_before)
    return figures
