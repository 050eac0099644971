#!/usr/bin/env python3
"""`make bench`: the program's performance figures, printed as tables (never asserted), and written
as JSON (bench-results.json in the build folder) for comparing commits.

Runs inside one private desktop session: start-up, idle cost and memory beside the floor
(bench/startup.py), then the bench_*.py modules (the Brief's ranking, data start-up, the bridge,
chat), then every bench program the build made (bench/*/yx_bench_*); a program's output lines that
are JSON objects go into the results under its name.

    run.py [BUILD] [--before BUILD] [--levers] [--only startup|memory|modules|programs] [--module NAME]... [--rounds N]

--before adds a build of an earlier commit, measured in the same run, alternated launch by launch
with this one; --levers adds this build with each start-up lever undone that can be undone from
outside (the DMA-BUF renderer, WebKit's own switch); --module NAME (repeatable) runs only
bench_NAME.py of the modules.
"""
import argparse
import glob
import inspect
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "e2e"))
sys.path.insert(0, HERE)


def table(title, rows):
    print(f"\n{title}")
    width = max(len(r[0]) for r in rows)
    for name, value in rows:
        print(f"  {name:<{width}}  {value}")
    sys.stdout.flush()


def machine():
    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    commit = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], capture_output=True, text=True).stdout
    return {"commit": commit.strip(), "cpus": os.cpu_count(), "load_average": [float(x) for x in load]}


def run_programs(build, results):
    for program in sorted(glob.glob(os.path.join(build, "bench", "*", "yx_bench_*"))):
        if not os.access(program, os.X_OK):
            continue
        name = os.path.basename(program)
        print(f"\n== {name}", flush=True)
        out = subprocess.run([program], stdout=subprocess.PIPE, text=True).stdout
        for line in out.splitlines():
            if line.startswith("{"):
                results.setdefault("programs", {}).setdefault(name, []).append(json.loads(line))
            else:
                print(line)
        sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--before", help="a build of an earlier commit to measure beside this one")
    parser.add_argument("--levers", action="store_true", help="also this build with each outside lever undone")
    parser.add_argument("--variant", action="append", default=[],
                        help="NAME=BUILD: another build measured beside this one (its floor is this build's)")
    parser.add_argument("--only", choices=["startup", "memory", "modules", "programs"],
                        help="one section; memory is start-up's idle cost and memory without its timed launches")
    parser.add_argument("--module", action="append", default=[], help="only bench_NAME.py of the modules")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if "YX_DESKTOP_TMP" not in os.environ:
        sys.exit(subprocess.call([os.path.join(ROOT, "tools", "with-desktop.sh"), "--wm", "--",
                                  sys.executable, __file__, *sys.argv[1:]]))

    import startup
    results = {"machine": machine()}
    print(f"commit {results['machine']['commit']}, {results['machine']['cpus']} CPUs, load average "
          f"{' '.join(map(str, results['machine']['load_average']))} (the machine may be shared: figures are medians "
          "of alternated launches)")
    variants = [startup.Variant("this build", build)]
    if args.before:
        variants.append(startup.Variant("before", os.path.abspath(args.before), floor_build=build))
    for spec in args.variant:
        name, other = spec.split("=", 1)
        variants.append(startup.Variant(name, os.path.abspath(other), floor_build=build))
    if args.levers:
        variants.append(startup.Variant("DMA-BUF renderer on", build, {"WEBKIT_DISABLE_DMABUF_RENDERER": "0"}))

    if args.only in (None, "startup", "memory"):
        startup.run(variants, table, results, rounds=args.rounds, launches=args.only != "memory")
    if args.only in (None, "modules"):
        for module in sorted(glob.glob(os.path.join(HERE, "bench_*.py"))):
            name = os.path.basename(module)[:-3]
            if args.module and name[len("bench_"):] not in args.module:
                continue
            module = __import__(name)
            # A module that can measure the --before build beside this one (alternated) does so.
            takes_before = args.before and "before" in inspect.signature(module.run).parameters
            figures = module.run(build, table, before=os.path.abspath(args.before)) if takes_before else module.run(build, table)
            if figures:
                results[name] = figures
    if args.only in (None, "programs"):
        run_programs(build, results)

    import goals
    results["goals"] = goals.print_goals(table, results)

    path = os.path.join(build, "bench-results.json")
    with open(path, "w") as f:
        json.dump(results, f, indent=1)
    print(f"\nJSON: {path}")


if __name__ == "__main__":
    main()
