#!/usr/bin/env python3
"""Runs the end-to-end tests: every test_* function of every test_*.py here, one after another,
inside one private desktop session (Xvfb, openbox, D-Bus, keyring). Ends with
"e2e: N passed, N failed"."""
import argparse
import importlib.util
import os
import subprocess
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("-k", default="", help="run only tests whose name contains this")
    opts = parser.parse_args()
    build = os.path.abspath(os.path.join(ROOT, opts.build)) if not os.path.isabs(opts.build) else opts.build

    if "YX_DESKTOP_TMP" not in os.environ:
        cmd = [os.path.join(ROOT, "tools", "with-desktop.sh"), "--wm", "--", sys.executable, __file__,
               "--build", build, "-k", opts.k]
        sys.exit(subprocess.call(cmd))

    sys.path.insert(0, HERE)
    passed = failed = 0
    for name in sorted(os.listdir(HERE)):
        if not (name.startswith("test_") and name.endswith(".py")):
            continue
        spec = importlib.util.spec_from_file_location(name[:-3], os.path.join(HERE, name))
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        for attr in sorted(dir(module)):
            test = getattr(module, attr)
            if not (attr.startswith("test_") and callable(test)) or opts.k not in f"{name}::{attr}":
                continue
            start = time.monotonic()
            try:
                test(build)
                passed += 1
                print(f"PASS {name}::{attr} ({time.monotonic() - start:.1f}s)", flush=True)
            except Exception:
                failed += 1
                print(f"FAIL {name}::{attr}", flush=True)
                traceback.print_exc()
    print(f"e2e: {passed} passed, {failed} failed", flush=True)
    if passed + failed == 0:
        print("e2e: no test ran", flush=True)  # a layer that runs nothing fails, it is not skipped
        sys.exit(1)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
