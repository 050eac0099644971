#!/usr/bin/env python3
"""Fails when an #include in src/ or config/ runs against the layers.

The native code is layered one way; a file may include its own layer and the layers below it:

    common <- os <- platform <- subsystems (backup, panel, dictation, wallpaper) <- shell <- config <- app

Subsystems do not include each other. The OS back ends (os/linux, os/win32) are private to os/:
nothing outside os/ includes them, and neither includes the other.

    check-layers.py [ROOT]      checks the tree at ROOT (default: this checkout)
    check-layers.py --self-test checks the checker on small trees of its own
"""
import os
import re
import sys
import tempfile

RANK = {"common": 0, "os": 1, "platform": 2, "backup": 3, "panel": 3, "dictation": 3, "wallpaper": 3,
        "shell": 4, "config": 5, "app": 6}
BACK_ENDS = ("os/linux/", "os/win32/")
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def layer_of(relative):
    """The layer of a file, from its path relative to the root ("src/os/file_ops.h" -> "os")."""
    parts = relative.split("/")
    if parts[0] == "config":
        return "config"
    return parts[1] if len(parts) > 2 and parts[1] in RANK else None


def problem(relative, layer, included):
    top = included.split("/")[0]
    if top not in RANK:
        return None  # a system header or a file beside the includer
    if RANK[top] > RANK[layer]:
        return f"{layer} may not include {included}: {top} is a higher layer"
    if RANK[top] == RANK[layer] and top != layer:
        return f"{layer} may not include {included}: subsystems do not include each other"
    source = relative.split("/", 1)[1] if relative.startswith("src/") else relative
    for back_end in BACK_ENDS:
        if included.startswith(back_end) and not source.startswith(back_end):
            if source.startswith("os/") and not source.startswith(BACK_ENDS):
                return f"{included} is private to its back end; the seam's headers do not include it"
            return f"{included} is private to its back end"
    return None


def check(root):
    problems = []
    for base in ("src", "config"):
        for folder, _, files in os.walk(os.path.join(root, base)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp", ".cpp.in")):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                layer = layer_of(relative)
                if layer is None:
                    continue
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if match and (text := problem(relative, layer, match.group(1))):
                            problems.append(f"{relative}:{number}: {text}")
    return problems


def self_test():
    cases = [
        ("src/os/panel_window.h", "platform/app_handle.h", True),
        ("src/common/result.h", "os/os_error.h", True),
        ("src/backup/backup.h", "panel/panel_control.h", True),
        ("src/shell/setup.cpp", "app/main.h", True),
        ("src/panel/panel.cpp", "os/linux/desktop_entry.h", True),
        ("src/os/file_ops.h", "os/linux/desktop_entry.h", True),
        ("src/os/win32/wide.cpp", "os/linux/desktop_entry.h", True),
        ("src/os/linux/autostart_linux.cpp", "os/linux/desktop_entry.h", False),
        ("src/backup/backup.cpp", "platform/app_handle.h", False),
        ("src/shell/program.cpp", "dictation/dictation.h", False),
        ("config/app_config.cpp", "platform/config.h", False),
        ("src/app/main.cpp", "config/app_config.h", False),
        ("src/platform/args.cpp", "nlohmann/json.hpp", False),
    ]
    failures = 0
    for includer, included, wrong in cases:
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, os.path.dirname(includer)))
            with open(os.path.join(root, includer), "w") as f:
                f.write(f'#include "{included}"\n')
            found = bool(check(root))
            if found != wrong:
                failures += 1
                print(f"self-test: {includer} including {included}: expected "
                      f"{'a problem' if wrong else 'no problem'}, got {'one' if found else 'none'}")
    print(f"self-test: {len(cases) - failures} of {len(cases)} cases right")
    return 1 if failures else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = check(root)
    for p in problems:
        print(p)
    print(f"layers: {len(problems)} include(s) against the layers")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
