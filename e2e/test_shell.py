"""The program's life cycle: windows at start-up, the tray, closing, second launch, quitting."""
import contextlib
import os
import subprocess
import time

from harness import LAUNCH_TIMEOUT, App, running, Tray, run, tray_host, tray_items, wait_until, x_rect


@contextlib.contextmanager
def started(build):
    """The program after start-up on a desktop with a tray host, its main window (which its page
    shows) closed again."""
    with tray_host(build), running(build, automation=False) as app:
        wait_until(lambda: len(app.x_windows()) == 2, what="both windows")
        main = app.x_windows()["Yoxel"]
        wait_until(lambda: app.is_mapped(main), what="the main page showing its window")
        run(["wmctrl", "-F", "-c", "Yoxel"])
        wait_until(lambda: not app.is_mapped(main), what="main window hidden on close")
        yield app


def test_both_windows_start_hidden_then_main_shows_and_the_panel_rests_as_a_dot(build):
    with running(build, automation=False) as app:
        # Both windows exist, unmapped, before either page has run; then the main page shows its
        # own window once it is ready, and the panel page puts its dot at the bottom centre of the
        # work area (0, 0, 1920, 1040) without taking the focus.
        windows = wait_until(lambda: len(app.x_windows()) == 2 and app.x_windows(), interval=0.005,
                             what="both windows")
        assert set(windows) == {"Yoxel", "Yoxel panel"}
        assert not app.is_mapped(windows["Yoxel panel"])
        assert not app.is_mapped(windows["Yoxel"])
        wait_until(lambda: app.is_mapped(windows["Yoxel"]), what="the main page showing its window")
        # The panel page loads only once the main page has painted: a launch's step.
        wait_until(lambda: app.is_mapped(windows["Yoxel panel"]), timeout=LAUNCH_TIMEOUT, what="the panel's dot")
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
