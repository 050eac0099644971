"""The program's life cycle: windows at start-up, the tray, closing, second launch, quitting."""
import contextlib
import os
import subprocess
import time

from harness import LAUNCH_TIMEOUT, App, running, Tray, run, tray_host, tray_items, wait_until, x_events, x_rect

# What the program says once a tray host shows its icon: from then on a close hides the window.
TRAY_TAKEN = "tray: a tray host shows the icon; closing the main window hides it"


@contextlib.contextmanager
def started(build):
    """The program after start-up on a desktop with a tray host, its main window (which its page
    shows) closed again."""
    with tray_host(build), running(build, automation=False) as app:
        wait_until(lambda: len(app.x_windows()) == 2, what="both windows")
        main = app.x_windows()["Yoxel"]
        wait_until(lambda: app.is_mapped(main), what="the main page showing its window")
        wait_until(lambda: TRAY_TAKEN in app.app_log(), what="the program knowing a tray host took its icon")
        run(["wmctrl", "-F", "-c", "Yoxel"])
        wait_until(lambda: not app.is_mapped(main), what="main window hidden on close")
        yield app


def test_both_windows_start_hidden_then_main_shows_and_the_panel_rests_as_a_dot(build):
    with x_events() as events, running(build, automation=False) as app:
        windows = wait_until(lambda: len(app.x_windows()) == 2 and app.x_windows(), what="both windows")
        assert set(windows) == {"Yoxel", "Yoxel panel"}
        main, panel = hex(int(windows["Yoxel"])), hex(int(windows["Yoxel panel"]))
        wait_until(lambda: app.is_mapped(windows["Yoxel"]), what="the main page showing its window")
        # The panel page loads only once the main page has painted: a launch's step.
        wait_until(lambda: app.is_mapped(windows["Yoxel panel"]), timeout=LAUNCH_TIMEOUT, what="the panel's dot")
        # Both windows exist, unmapped, before either page has run; then the main page shows its own
        # window once it is ready, and the panel's only after that. The window manager takes a
        # window into its frame when the program maps it, so the server's order of creations and
        # frame changes says which came first.
        seen = [(name, window) for name, window in events() if window in (main, panel)]
        shown = [window for name, window in seen if name in ("ReparentNotify", "MapNotify")]
        assert shown[:1] == [main] and panel in shown, seen
        first_shown = next(i for i, (name, _) in enumerate(seen) if name in ("ReparentNotify", "MapNotify"))
        assert {window for name, window in seen[:first_shown] if name == "CreateNotify"} == {main, panel}, seen
        # The panel page puts its dot at the bottom centre of the work area (0, 0, 1920, 1040)
        # without taking the focus.
        wait_until(lambda: x_rect(windows["Yoxel panel"]) == [946, 999, 28, 28], what="the dot at the bottom centre")
        active = run(["xdotool", "getactivewindow"]).stdout.strip()
        assert active != windows["Yoxel panel"]


def test_tray_menu_open_shows_and_close_hides(build):
    with started(build) as app:
        tray = Tray(app)
        assert [label for _, label in tray.items()] == ["Open", "Quit"]
        main = app.x_windows()["Yoxel"]
        tray.click("Open")
        wait_until(lambda: app.is_mapped(main), what="main window shown by Open")
        hints = run(["xprop", "-id", main, "WM_NORMAL_HINTS"]).stdout
        assert "minimum size: 420 by 480" in hints, hints
        run(["wmctrl", "-F", "-c", "Yoxel"])  # the window manager's close, as the title bar's button does
        wait_until(lambda: not app.is_mapped(main), what="main window hidden on close")
        assert app.proc.poll() is None, "closing the main window must not end the program"
        tray.click("Open")
        wait_until(lambda: app.is_mapped(main), what="the same main window shown again")
        assert app.x_windows()["Yoxel"] == main


def test_close_quits_without_a_tray_host_and_hides_once_one_came(build):
    # No tray host: the tray's Quit cannot be reached, so closing the main window quits.
    with running(build, automation=False) as app:
        main = wait_until(lambda: app.x_windows().get("Yoxel"), what="the main window")
        wait_until(lambda: app.is_mapped(main), what="the main page showing its window")
        run(["wmctrl", "-F", "-c", "Yoxel"])
        assert app.wait_exit(timeout=10) == 0

    # A tray host that comes after the start takes the icon, and closing hides again.
    with running(build, automation=False) as app:
        main = wait_until(lambda: app.x_windows().get("Yoxel"), what="the main window")
        wait_until(lambda: app.is_mapped(main), what="the main page showing its window")
        with tray_host(build):
            wait_until(lambda: tray_items(), what="the icon registered with the tray host")
            # The program hears of the host on its own main loop, after the host may already list it.
            wait_until(lambda: TRAY_TAKEN in app.app_log(), what="the program knowing a tray host took its icon")
            run(["wmctrl", "-F", "-c", "Yoxel"])
            wait_until(lambda: not app.is_mapped(main), what="main window hidden on close")
            assert app.proc.poll() is None
            Tray(app).click("Open")
            wait_until(lambda: app.is_mapped(main), what="main window shown by Open")


def test_second_launch_exits_0_and_shows_main(build):
    with started(build) as app:
        main = app.x_windows()["Yoxel"]
        assert app.second_launch("--ignored", "argument") == 0
        wait_until(lambda: app.is_mapped(main), what="main window shown by the second launch")
        assert len(app.x_windows()) == 2, "the second process must not create windows"


def test_second_launch_without_session_bus_uses_the_lock(build):
    # Without a session bus no tray host can take the icon, so closing would quit: the main window
    # is put away to the taskbar instead.
    with running(build, env={"DBUS_SESSION_BUS_ADDRESS": "disabled:"}, automation=False) as app:
        main = wait_until(lambda: app.x_windows().get("Yoxel"), what="the main window")
        wait_until(lambda: app.is_mapped(main), what="the main page showing its window")
        run(["xdotool", "windowminimize", main])
        wait_until(lambda: not app.is_mapped(main), what="the main window minimized")
        assert app.second_launch() == 0
        wait_until(lambda: app.is_mapped(main), what="main window shown through the lock's socket")
        assert app.proc.poll() is None


def test_quit_ends_with_exit_code_0(build):
    with started(build) as app:
        Tray(app).click("Open")
        Tray(app).click("Quit")
        assert app.wait_exit(timeout=10) == 0


def test_failing_configuration_exits_101_before_any_window(build):
    app = App(build, binary="yoxel-failing-config")
    try:
        result = subprocess.run([app.binary], env=app.env, capture_output=True, text=True, timeout=20)
        assert result.returncode == 101, result
        assert "failed to create the generated configuration" in result.stderr
        assert run(["xdotool", "search", "--name", "^Yoxel"]).stdout.strip() == ""
    finally:
        app.close()
