"""A second X display whose screen can change size, for tests of what the program does when it does.

The test desktop's Xvfb cannot change its screen's size (its RandR offers one mode and takes no new
ones); TigerVNC's X server can (`xrandr -s 1280x720`). This runs one with the same openbox setup as
the test desktop and points this process's DISPLAY at it while in use, so the harness's helpers
(xdotool, xwininfo) and the program launched meanwhile see it."""
import contextlib
import os
import subprocess

from harness import run, wait_until


def _start_xvnc():
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(
        ["Xvnc", "-displayfd", str(write_end), "-geometry", "1920x1080", "-depth", "24",
         "-SecurityTypes", "None", "-rfbport", "-1", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        proc.kill()
        raise AssertionError("the resizable X server did not start")
    return proc, ":" + number.decode().strip()


@contextlib.contextmanager
def resizable_screen():
    """A 1920 x 1080 screen with openbox (a 40 px strip kept free at the bottom) that `resize` changes."""
    xvnc, display = _start_xvnc()
    previous = os.environ["DISPLAY"]
    os.environ["DISPLAY"] = display
    wm = None
    try:
        rc = os.path.join(os.environ["YX_DESKTOP_TMP"], "openbox-rc.xml")
        wm = subprocess.Popen(["openbox", "--config-file", rc], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: "window id" in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).stdout, timeout=30,
                   what="openbox on the resizable screen")
        yield
    finally:
        os.environ["DISPLAY"] = previous
        for proc in (wm, xvnc):
            if proc:
                proc.terminate()
                proc.wait(timeout=10)


def resize(width, height):
    result = run(["xrandr", "-s", f"{width}x{height}"])
    assert result.returncode == 0, result.stderr
    wait_until(lambda: f"{width}x{height} pixels" in run(["xdpyinfo"]).stdout, what=f"the screen at {width}x{height}")
