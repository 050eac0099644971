#!/usr/bin/env python3
"""Fails when an #include in src/ or config/ runs against the layers.

The native code is layered one way; a file may include its own layer and the layers below it:

    common <- os <- platform <- subsystems (backup, panel, dictation, wallpaper) <- shell <- config <- app

Subsystems do not include each other. The OS back ends (os/linux, os/win32) are private to os/:
nothing outside os/ includes them, and neither includes the other.

An include is judged by the file it names, in every form the compiler takes: "panel/x.h" and
<panel/x.h> from the include root src/, "src/panel/x.h" from the project root (also an include
root), "../panel/x.h" and "./x.h" from the including file's folder, and "linux/x.h" beside it when
that file exists there.

    check-layers.py [ROOT]      checks the tree at ROOT (default: this checkout)
    check-layers.py --self-test checks the checker on small trees of its own
"""
import os
import posixpath
import re
import sys
import tempfile

RANK = {"common": 0, "os": 1, "platform": 2, "backup": 3, "panel": 3, "dictation": 3, "wallpaper": 3,
        "shell": 4, "config": 5, "app": 6}
BACK_ENDS = ("os/linux/", "os/win32/")
INCLUDE = re.compile(r'\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def layer_of(relative):
    """The layer of a file, from its path relative to the root ("src/os/file_ops.h" -> "os")."""
    parts = relative.split("/")
    if parts[0] == "config":
        return "config"
    return parts[1] if len(parts) > 2 and parts[1] in RANK else None


def resolve(root, relative, included, quoted):
    """The file an include names, relative to src/ ("panel/x.h") or to the root ("config/x.h"); a
    system header keeps its own name, which names no layer."""
    path = posixpath.normpath(included)
    if quoted:
        beside = posixpath.normpath(posixpath.join(posixpath.dirname(relative), included))
        if included.startswith(("./", "../")) or os.path.isfile(os.path.join(root, beside)):
            path = beside
    return path[len("src/"):] if path.startswith("src/") else path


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
                        if not match:
                            continue
                        quoted = match.group(1) is not None
                        target = resolve(root, relative, match.group(1) or match.group(2), quoted)
                        if target and (text := problem(relative, layer, target)):
                            problems.append(f"{relative}:{number}: {text}")
    return problems


def self_test():
    # (includer, the include as written, whether it runs against the layers, other files of the tree)
    cases = [
        ("src/os/panel_window.h", '"platform/app_handle.h"', True, []),
        ("src/common/result.h", '"os/os_error.h"', True, []),
        ("src/backup/backup.h", '"panel/panel_control.h"', True, []),
        ("src/backup/backup.h", "<panel/panel_control.h>", True, []),
        ("src/backup/backup.h", '"../panel/panel_control.h"', True, []),
        ("src/backup/backup.h", '"./../panel/panel_control.h"', True, []),
        ("src/backup/backup.h", '"src/panel/panel_control.h"', True, []),
        ("src/backup/backup.h", '"backup/../panel/panel_control.h"', True, []),
        ("src/os/file_ops.h", '"../platform/app_handle.h"', True, []),
        ("src/shell/setup.cpp", '"app/main.h"', True, []),
        ("src/shell/setup.cpp", "<app/main.h>", True, []),
        ("src/panel/panel.cpp", '"os/linux/desktop_entry.h"', True, []),
        ("src/panel/panel.cpp", '"../os/linux/desktop_entry.h"', True, []),
        ("src/os/file_ops.h", '"os/linux/desktop_entry.h"', True, []),
        ("src/os/file_ops.h", '"linux/desktop_entry.h"', True, ["src/os/linux/desktop_entry.h"]),
        ("src/os/win32/wide.cpp", '"os/linux/desktop_entry.h"', True, []),
        ("src/os/win32/wide.cpp", '"../linux/desktop_entry.h"', True, []),
        ("src/os/linux/autostart_linux.cpp", '"os/linux/desktop_entry.h"', False, []),
        ("src/os/linux/autostart_linux.cpp", '"desktop_entry.h"', False, ["src/os/linux/desktop_entry.h"]),
        # A system header of the same name as a back-end folder, with no such file beside the includer.
        ("src/os/file_ops_linux.cpp", '"linux/limits.h"', False, []),
        ("src/backup/backup.cpp", '"platform/app_handle.h"', False, []),
        ("src/backup/backup.cpp", '"../platform/app_handle.h"', False, []),
        ("src/backup/backup.cpp", "<platform/app_handle.h>", False, []),
        ("src/shell/program.cpp", '"dictation/dictation.h"', False, []),
        ("config/app_config.cpp", '"platform/config.h"', False, []),
        ("config/app_config.cpp", '"../src/platform/config.h"', False, []),
        ("src/app/main.cpp", '"config/app_config.h"', False, []),
        ("src/app/main.cpp", '"../../config/app_config.h"', False, []),
        ("src/platform/args.cpp", '"nlohmann/json.hpp"', False, []),
        ("src/platform/args.cpp", "<gtk/gtk.h>", False, []),
    ]
    failures = 0
    for includer, included, wrong, others in cases:
        with tempfile.TemporaryDirectory() as root:
            for other in others:
                os.makedirs(os.path.join(root, os.path.dirname(other)), exist_ok=True)
                open(os.path.join(root, other), "w").close()
            os.makedirs(os.path.join(root, os.path.dirname(includer)), exist_ok=True)
            with open(os.path.join(root, includer), "w") as f:
                f.write(f"#include {included}\n")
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
