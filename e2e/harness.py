"""Runs the built program under the test desktop and drives its pages through WebKitWebDriver.

The program enables WebKit automation only when YX_TEST_AUTOMATION=1 is set; the driver attaches to
its inspector server. Every App gets a throwaway HOME, so each test starts from an empty per-user
folder.
"""
import contextlib
import json
import os
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening(port):
    """Whether a TCP socket of this machine listens on `port` (read from the kernel's tables, so that
    no connection is made to find out)."""
    suffix = f":{port:04X}"
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(table) as f:
            for row in f.readlines()[1:]:
                fields = row.split()
                if fields[3] == "0A" and fields[1].endswith(suffix):  # 0A: LISTEN
                    return True
    return False


# How long the steps of a launch (the program's servers, its pages, their first frames) may take.
# On a machine loaded at twice its processors the inspector server alone took 15 s to listen.
LAUNCH_TIMEOUT = 60


_screenshot_folder = None


def screenshot_path(name):
    """Where a test keeps the screenshot `name`: $YX_SCREENSHOT_DIR, or else a folder of this run's
    own in the system's temporary folder (runs side by side on one machine never share a file)."""
    global _screenshot_folder
    if _screenshot_folder is None:
        _screenshot_folder = os.environ.get("YX_SCREENSHOT_DIR") or tempfile.mkdtemp(prefix="yx-screenshots-")
        os.makedirs(_screenshot_folder, exist_ok=True)
    return os.path.join(_screenshot_folder, name)


def wait_until(predicate, timeout=10.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(interval)


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


# The main page marks its timeline once the frame is drawn from the loaded lists.
FRAME_READY = "return performance.getEntriesByName('vl:frame-ready').length > 0"

# Settings of a user who has been through the first launch's onboarding and tour, and whose panel
# does not come up at login (that would close the Brief and hide the main window).
SETTLED_USER = {"onboardingDone": "true", "tutorialDone": "true", "panel.onLogin": "false"}


def wait_frame_ready(wd, timeout=None):
    """Waits until the main page's frame is drawn from its data."""
    wait_until(lambda: wd.execute(FRAME_READY), timeout=timeout or LAUNCH_TIMEOUT, what="the main frame drawn from its data")


def user_folder(app):
    return os.path.join(app.home, ".local", "share", "app.yoxel.vorlane")


def seed_settings(app, settings):
    """Before a launch: settings rows in the database (created when missing; the program migrates it)."""
    os.makedirs(user_folder(app), exist_ok=True)
    with sqlite3.connect(os.path.join(user_folder(app), "vorlane.db")) as db:
        db.execute("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)")
        db.executemany("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)", list(settings.items()))


def x_rect(wid):
    """A window's rectangle on the X server: [x, y, width, height] in physical pixels."""
    out = run(["xwininfo", "-id", wid]).stdout
    if "Absolute upper-left X:" not in out:
        return None
    get = lambda key: int(out.split(key)[1].split()[0])
    return [get("Absolute upper-left X:"), get("Absolute upper-left Y:"), get("Width:"), get("Height:")]


@contextlib.contextmanager
def x_events():
    """What the X server reports about the screen's top-level windows from now on (xev on the root
    window): yields a function that returns [(event name, hex window id)] in the server's order. A
    poll can miss a window that was unmapped for only a moment; the server's account cannot."""
    out = tempfile.NamedTemporaryFile("w+", prefix="yx-xev-", suffix=".txt")
    proc = subprocess.Popen(["xev", "-root", "-event", "substructure", "-event", "property"], stdout=out,
                            stderr=subprocess.DEVNULL)

    def seen():
        with open(out.name) as f:
            blocks = f.read().split("\n\n")
        events = []
        for block in blocks:
            head = block.strip().split(" event,", 1)[0]
            windows = re.findall(r"window (0x[0-9a-f]+)", block)
            if len(windows) >= 2:  # the first is the root window, the second the one it is about
                events.append((head, windows[1]))
        return events

    try:
        # Listening once the server reports a change of a root window property made after the start.
        def listening_now():
            run(["xprop", "-root", "-f", "_YX_XEV_READY", "8s", "-set", "_YX_XEV_READY", "1"])
            with open(out.name) as f:
                return "_YX_XEV_READY" in f.read()
        wait_until(listening_now, interval=0.1, what="xev listening on the root window")
        yield seen
    finally:
        proc.terminate()
        proc.wait(timeout=10)
        out.close()


class WebDriver:
    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def request(self, method, path, body=None, timeout=30):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"null")
        except urllib.error.HTTPError as e:
            payload = json.loads(e.read() or b"null")
            raise AssertionError(f"webdriver {method} {path}: {payload}") from None

    def start(self):
        value = self.request("POST", "/session", {"capabilities": {"alwaysMatch": {}}})["value"]
        self.session = value["sessionId"]

    def s(self, path):
        return f"/session/{self.session}{path}"

    def handles(self):
        return self.request("GET", self.s("/window/handles"))["value"]

    def switch(self, handle):
        self.request("POST", self.s("/window"), {"handle": handle})

    def execute(self, script, *args):
        return self.request("POST", self.s("/execute/sync"), {"script": script, "args": list(args)})["value"]

    def execute_async(self, script, *args):
        return self.request("POST", self.s("/execute/async"), {"script": script, "args": list(args)})["value"]

    KEYS = {"Shift": "\ue008", "Control": "\ue009", "Enter": "\ue007", "Escape": "\ue00c", "F2": "\ue032",
            "F10": "\ue03a", "ArrowUp": "\ue013", "ArrowDown": "\ue015", "ArrowRight": "\ue014"}

    def perform(self, *sources):
        """Runs input sources (pointer, key) through the web view's own event dispatch."""
        self.request("POST", self.s("/actions"), {"actions": list(sources)})
        self.request("DELETE", self.s("/actions"))

    # The middle of an element in window pixels: its box is in page units, which the page's zoom
    # scales (the driver's own element origin does not follow the zoom).
    MIDDLE = ("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
              "const z = parseFloat(document.documentElement.style.zoom) || 1;"
              "return [Math.round((r.left + r.width / 2) * z), Math.round((r.top + r.height / 2) * z)];")

    def click(self, css, button=0):
        """A real pointer click (button 2 is the right button) in the middle of the element."""
        x, y = self.execute(self.MIDDLE, css)
        self.perform({"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "origin": "viewport", "x": x, "y": y},
            {"type": "pointerDown", "button": button}, {"type": "pointerUp", "button": button}]})

    def press(self, *chord):
        """Presses keys together (names of KEYS or single characters) and lets them go."""
        values = [self.KEYS.get(k, k) for k in chord]
        self.perform({"type": "key", "id": "keyboard", "actions":
                      [{"type": "keyDown", "value": v} for v in values] +
                      [{"type": "keyUp", "value": v} for v in reversed(values)]})

    def find(self, css):
        """The WebDriver reference of the first element matching `css`."""
        value = self.request("POST", self.s("/element"), {"using": "css selector", "value": css})["value"]
        return next(iter(value.values()))

    def send_keys(self, element, text):
        """Types `text` into the element as real key presses ("\ue007" is Enter, "\ue008" Shift)."""
        self.request("POST", self.s(f"/element/{element}/value"), {"text": text})


class App:
    """The program in its own HOME, with WebDriver attached."""

    def __init__(self, build, binary="yoxel", env=None):
        self.build = build
        self.binary = os.path.join(build, "src", "app", binary)
        self.tmp = tempfile.mkdtemp(prefix="yx-e2e-")
        self.home = os.path.join(self.tmp, "home")
        os.makedirs(self.home)
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",
        })
        if env:
            self.env.update(env)
        self.proc = None
        self.driver_proc = None
        self.wd = None
        self.log_path = os.path.join(self.tmp, "app.log")

    def launch(self, automation=True):
        env = dict(self.env)
        if automation:
            self.inspector_port = free_port()
            env["YX_TEST_AUTOMATION"] = "1"
            env["WEBKIT_INSPECTOR_SERVER"] = f"127.0.0.1:{self.inspector_port}"
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen([self.binary], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        return self

    def second_launch(self, *args, timeout=20):
        """Starts the program again in the same session; returns its exit code."""
        return subprocess.run([self.binary, *args], env=self.env, capture_output=True, timeout=timeout).returncode

    def attach(self):
        port = free_port()
        self.driver_proc = subprocess.Popen(
            ["WebKitWebDriver", f"--port={port}", f"--target=127.0.0.1:{self.inspector_port}"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wd = WebDriver(port)
        # The session is asked for once, when both ends listen: the driver, and the program's
        # inspector server, which the driver reaches at the session's start.
        wait_until(lambda: listening(self.inspector_port), timeout=LAUNCH_TIMEOUT,
                   what="the program's inspector server")
        wait_until(lambda: listening(port), timeout=LAUNCH_TIMEOUT, what="the WebDriver server")
        self.wd.start()
        return self

    def page(self, label, timeout=None):
        """Switches the driver to the window whose page has this label; returns the driver. Waits
        for the page: the panel's loads only once the main page has painted."""
        def find():
            for h in self.wd.handles():
                self.wd.switch(h)
                try:
                    found = self.wd.execute(
                        "return window.__YX_INTERNALS__ && window.__YX_INTERNALS__.metadata.currentWindow.label")
                except AssertionError:
                    continue
                if found == label:
                    return self.wd
            return None

        return wait_until(find, timeout=timeout or LAUNCH_TIMEOUT, interval=0.1, what=f"the page of window {label}")

    def invoke(self, label, cmd, args=None):
        """Calls a command from a window's page: ("ok", value) or ("err", text)."""
        wd = self.page(label)
        return tuple(wd.execute_async(
            "const done = arguments[2];"
            "window.__YX_INTERNALS__.invoke(arguments[0], arguments[1] ?? {})"
            ".then(v => done(['ok', v]), e => done(['err', e]));", cmd, args))

    def select(self, query, values=None, db="sqlite:vorlane.db"):
        """Rows of a query run from the main page through the program's SQL service."""
        status, rows = self.invoke("main", "plugin:sql|select", {"db": db, "query": query, "values": values or []})
        assert status == "ok", rows
        return rows

    def x_windows(self):
        """X ids of the program's top-level windows, by title."""
        out = run(["xdotool", "search", "--pid", str(self.proc.pid)]).stdout.split()
        windows = {}
        for wid in out:
            name = run(["xdotool", "getwindowname", wid]).stdout.strip()
            if name in ("Yoxel", "Yoxel panel"):
                windows[name] = wid
        return windows

    def x_click(self, label, css, button=1):
        """A click through the X server (button 3 is the right one) in the middle of an element of a
        window's page. The web view fills the window below the title bar, inside an equal border."""
        title = {"main": "Yoxel", "panel": "Yoxel panel"}[label]
        wd = self.page(label)
        x, y = wd.execute(WebDriver.MIDDLE, css)
        inner_w, inner_h = wd.execute("return [innerWidth, innerHeight]")
        wid = self.x_windows()[title]
        info = run(["xwininfo", "-id", wid]).stdout
        width = int(info.split("Width:")[1].split()[0])
        height = int(info.split("Height:")[1].split()[0])
        border = (width - inner_w) // 2
        run(["xdotool", "mousemove", "--window", wid, str(border + x), str(height - inner_h - border + y),
             "click", str(button)])

    def is_mapped(self, wid):
        return "IsViewable" in run(["xwininfo", "-id", wid]).stdout

    def stop_keeping_home(self, settle=2.0):
        """Ends the program with SIGTERM and its driver, but keeps HOME for the next launch. It waits
        `settle` seconds first: the web view writes its local storage to disk shortly after a change."""
        if self.driver_proc:
            self.driver_proc.kill()
            self.driver_proc.wait()
            self.driver_proc = None
        self.wd = None  # the next launch needs a driver of its own
        time.sleep(settle)
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()

    def wait_exit(self, timeout=10):
        return self.proc.wait(timeout=timeout)

    def close(self):
        if self.driver_proc:
            self.driver_proc.kill()
            self.driver_proc.wait()
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.proc:
            self.log.close()
        # A test that failed in the middle of a drag leaves the button held on the desktop, which
        # all tests share: the next test's press would be no press.
        run(["xdotool", "mouseup", "1"])
        shutil.rmtree(self.tmp, ignore_errors=True)

    def app_log(self):
        with open(self.log_path) as f:
            return f.read()


def main_after_brief(app, ready_css, what):
    """Attaches (unless attached already), closes the Brief the main page opens at launch and answers
    the main page's driver once the Brief's backdrop is gone (while it closes it still takes the
    pointer) and an element matching `ready_css` is there."""
    if app.wd is None:
        app.attach()
    main = app.page("main")
    wait_until(lambda: main.execute("return document.querySelector('.vl-brief-x') !== null"), timeout=LAUNCH_TIMEOUT,
               what="the Brief at launch")
    main.execute("document.querySelector('.vl-brief-x').click()")
    wait_until(lambda: main.execute("return !document.querySelector('.vl-brief-scrim')"), what="the Brief's backdrop gone")
    wait_until(lambda: main.execute("return document.querySelector(arguments[0]) !== null", ready_css), what=what)
    return main


def open_settings(app, tab=None):
    """Past the Brief to the Settings destination, on `tab` ("Briefing", "Account & Sync", ...) when
    given; answers the main page's driver."""
    main = main_after_brief(app, ".vl-side-settings", "the sidebar")
    main.execute("document.querySelector('.vl-side-settings').click()")
    wait_until(lambda: main.execute("return document.querySelector('.vl-settings [role=tablist]') !== null"),
               what="the settings page")
    if tab:
        main.execute("[...document.querySelectorAll('.vl-settings [role=tab]')].find(t => t.textContent === arguments[0])"
                     ".click()", tab)
        wait_until(lambda: main.execute("return document.querySelector('.vl-settings [role=tab][aria-selected=true]')"
                                        ".textContent") == tab, what=f"the {tab} tab")
    return main


@contextlib.contextmanager
def running(build, *, binary="yoxel", env=None, automation=True, prepare=None):
    """The program launched in a throwaway HOME, with WebDriver attached when automation is on.

    `prepare(app)` runs before the launch, to set up the HOME (a database, a settings file). The
    program, the driver and the HOME go at the end, whatever the test did."""
    app = App(build, binary=binary, env=env)
    try:
        if prepare:
            prepare(app)
        app.launch(automation=automation)
        if automation:
            app.attach()
        yield app
    finally:
        app.close()


def _tray_host_present():
    out = _gdbus("--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                 "--method", "org.freedesktop.DBus.NameHasOwner", "org.kde.StatusNotifierWatcher").stdout
    return "true" in out


def tray_items():
    """The items the tray host shows (their bus names and paths)."""
    out = _gdbus("--dest", "org.kde.StatusNotifierWatcher", "--object-path", "/StatusNotifierWatcher", "--method",
                 "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                 "RegisteredStatusNotifierItems").stdout
    return re.findall(r"'([^']+)'", out)


@contextlib.contextmanager
def tray_host(build):
    """A desktop's tray host on the session bus (tests/shell/fake_tray_host.cpp) while in use: with
    one, closing the main window hides it; without one, closing quits the program."""
    proc = subprocess.Popen([os.path.join(build, "tests", "shell", "fake_tray_host")])
    try:
        wait_until(_tray_host_present, what="the tray host on the session bus")
        yield proc
    finally:
        proc.terminate()
        proc.wait(timeout=10)
        wait_until(lambda: not _tray_host_present(), what="the tray host gone")


# Keeps every toast text the page shows in window.__toastsSeen, also those gone again by the time
# a test looks (a toast lasts 2.2 s; a start-up toast can come and go before the frame is ready).
WATCH_TOASTS = """
    if (!window.__toastsSeen) {
      window.__toastsSeen = [];
      const look = () => document.querySelectorAll('.vl-toast-text').forEach(e => {
        if (window.__toastsSeen[window.__toastsSeen.length - 1] !== e.textContent) window.__toastsSeen.push(e.textContent);
      });
      new MutationObserver(look).observe(document.documentElement, {subtree: true, childList: true, characterData: true});
      look();
    }
    return true;"""


def reload_main(app, watch_toasts=False):
    """Loads the main page again: a new page life, which reads the settings and the panel's anew.
    With `watch_toasts` the new page's toasts are watched from its first answer to the driver on
    (`toasts_seen`): the page's own start-up has inputs and answers to wait for first."""
    main = app.page("main")
    main.execute("document.documentElement.dataset.reloaded = 'no'; location.reload()")
    new_page = "return document.documentElement.dataset.reloaded === undefined"
    if watch_toasts:
        wait_until(lambda: app.page("main").execute(new_page), timeout=LAUNCH_TIMEOUT, interval=0.01,
                   what="the main page's new life")
        app.page("main").execute(WATCH_TOASTS)
    wait_until(lambda: app.page("main").execute(
        new_page + " && document.readyState === 'complete' && performance.getEntriesByName('vl:frame-ready').length > 0"),
        timeout=LAUNCH_TIMEOUT, what="the main page loaded again")


def toasts_seen(app):
    """The toast texts the main page showed since `reload_main(app, watch_toasts=True)`."""
    return app.page("main").execute("return window.__toastsSeen")


def hotkeys_registered(app, chords=("Pause", "Alt+Shift+Space")):
    """Waits until the main page registered `chords` with the global-shortcut service."""
    def registered(chord):
        return app.invoke("main", "plugin:global-shortcut|is_registered", {"shortcut": chord}) == ("ok", True)
    wait_until(lambda: all(registered(c) for c in chords), what="the hotkeys registered")


def _gdbus(*args):
    return run(["gdbus", "call", "--session", *args])


def forget_api_key():
    """Deletes the AI key the program stored in the session's keyring (the desktop is shared by all
    end-to-end tests, so a test that stores one removes it again)."""
    found = _gdbus("--dest", "org.freedesktop.secrets", "--object-path", "/org/freedesktop/secrets", "--method",
                   "org.freedesktop.Secret.Service.SearchItems", "{'service': 'Vorlane', 'account': 'openrouter'}").stdout
    for item in re.findall(r"'(/org/freedesktop/secrets/[^']+)'", found):
        _gdbus("--dest", "org.freedesktop.secrets", "--object-path", item, "--method", "org.freedesktop.Secret.Item.Delete")


class Tray:
    """The program's tray menu, reached the way a tray host reaches it: over the session bus."""

    def __init__(self, app, identifier="app.yoxel.vorlane"):
        self.app = app
        self.path = "/org/ayatana/NotificationItem/" + identifier.replace(".", "_") + "/Menu"

    def bus_name(self):
        names = _gdbus("--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                       "--method", "org.freedesktop.DBus.ListNames").stdout
        for name in re.findall(r"'(:[0-9.]+)'", names):
            pid = _gdbus("--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                         "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", name).stdout
            if re.search(r"\b%d\b" % self.app.proc.pid, pid):
                layout = _gdbus("--dest", name, "--object-path", self.path, "--method",
                                "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "[]").stdout
                if layout:
                    return name
        return None

    def items(self):
        """[(id, label)] of the menu, in order."""
        name = wait_until(self.bus_name, timeout=10, what="the tray menu on the session bus")
        layout = _gdbus("--dest", name, "--object-path", self.path, "--method",
                        "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "[]").stdout
        return [(int(i), label) for i, label in re.findall(r"<\((\d+), \{'label': <'([^']*)'>", layout)]

    def click(self, label):
        name = self.bus_name()
        for item_id, item_label in self.items():
            if item_label == label:
                _gdbus("--dest", name, "--object-path", self.path, "--method", "com.canonical.dbusmenu.Event",
                       "--", str(item_id), "clicked", "<0>", "0")
                return
        raise AssertionError(f"no tray menu item {label}")
