"""The settings page in the running program: an update found, refused and installed from the
Updates row (a test-only build on a loopback feed, restarting into the new file); each skin's
title bar; the wallpaper overlay painted, compared with the same picture drawn from its figures,
and taken back; the save dialog and the one write it allows."""
import base64
import glob
import os
import shutil
import subprocess

from harness import (SETTLED_USER, open_settings, reload_main, run, running, screenshot_path, seed_settings, user_folder, wait_frame_ready,
                     wait_until)
from update_feed import UpdateFeed


# The new program of the update: it says it ran, and with which arguments, where the test looks.
STUB = b"#!/bin/sh\nprintf 'new program, arguments: [%s]\\n' \"$*\" > \"$YX_TEST_UPDATE_MARKER\"\n"

ROW_BUTTON = ("const row = [...document.querySelectorAll('.vl-settings-row')]"
              ".find(r => r.querySelector('.vl-settings-row-title').textContent === arguments[0]);")


def row_note(main, title):
    return main.execute(ROW_BUTTON + "return row && [...row.querySelectorAll('.vl-settings-note')].map(n => n.textContent).join(' ');",
                        title)


def press_in_row(main, title, label):
    """Presses the row's button once it offers `label`; answers the row's note right after."""
    return wait_until(lambda: main.execute(
        ROW_BUTTON + "const b = row && row.querySelector('button');"
        "if (!b || b.disabled || b.textContent !== arguments[1]) return null; b.click();"
        "return [...row.querySelectorAll('.vl-settings-note')].map(n => n.textContent).join(' ');", title, label),
        what=f"{label!r} in {title!r}")


def test_updates_found_refused_unreachable_and_installed_into_a_restart(build):
    feed = UpdateFeed()
    feed.publish("0.8.1", STUB, signed=b"some other program")

    def prepare(app):
        seed_settings(app, SETTLED_USER)
        folder = os.path.join(app.tmp, "installed")
        os.makedirs(folder)
        app.binary = shutil.copy2(app.binary, os.path.join(folder, "yoxel"))
        # An earlier run was killed while it downloaded: its file is gone once the program started.
        killed = subprocess.Popen(["true"])
        killed.wait()
        with open(os.path.join(folder, f".yoxel.update-{killed.pid}.part"), "wb") as f:
            f.write(b"half a program")

    try:
        marker = os.path.join(feed.dir, "marker")
        env = {**feed.app_env(), "YX_TEST_UPDATE_MARKER": marker}
        with running(build, binary="yoxel-update-test", env=env, prepare=prepare) as app:
            with open(app.binary, "rb") as f:
                original = f.read()
            main = open_settings(app)
            assert os.listdir(os.path.dirname(app.binary)) == ["yoxel"]
            # The background check found it too: its pill over the page.
            wait_until(lambda: main.execute("return document.querySelector('.vl-update-pill') !== null"), timeout=15,
                       what="the update pill")
            assert main.execute("return document.querySelector('.vl-update-pill-text').textContent") == "Update ready · 0.8.1"

            assert row_note(main, "Updates") == "Yoxel updates itself in the background."
            press_in_row(main, "Updates", "Check for updates")
            wait_until(lambda: row_note(main, "Updates") == "Update available — 0.8.1.", what="the update offered")

            # Signed over other bytes: refused, the program's file untouched, nothing left beside it.
            assert press_in_row(main, "Updates", "Install & restart") == "Downloading and installing…"
            wait_until(lambda: row_note(main, "Updates") == "Update available — 0.8.1.", what="the install refused")
            with open(app.binary, "rb") as f:
                assert f.read() == original
            assert os.listdir(os.path.dirname(app.binary)) == ["yoxel"]

            # The feed gone: the row says the check failed, and can check again.
            feed.stop()
            main.execute("[...document.querySelectorAll('.vl-side-builtin')].find(e => e.textContent.includes('Snoozed')).click()")
            main.execute("document.querySelector('.vl-side-settings').click()")
            wait_until(lambda: row_note(main, "Updates") == "Yoxel updates itself in the background.", what="a fresh row")
            press_in_row(main, "Updates", "Check for updates")
            wait_until(lambda: row_note(main, "Updates") == "Could not check for updates.", what="the failed check")

            # Back, with a package signed by the key: installed, and the program restarts into it.
            feed.start()
            feed.publish("0.8.1", STUB)
            press_in_row(main, "Updates", "Check for updates")
            wait_until(lambda: row_note(main, "Updates") == "Update available — 0.8.1.", what="the update offered again")
            assert press_in_row(main, "Updates", "Install & restart") == "Downloading and installing…"
            assert app.wait_exit(timeout=30) == 0
            with open(marker) as f:
                assert f.read() == "new program, arguments: []\n"
            with open(app.binary, "rb") as f:
                assert f.read() == STUB
            assert os.stat(app.binary).st_mode & 0o777 == 0o755
    finally:
        feed.close()


# Each skin's title-bar caption, as the window system's 0x00BBGGRR number and as a pixel.
SKIN_CAPTIONS = {"daylight": 0xF3F8FA, "editorial": 0x0B0D0E, "clone": 0x000000, "eink": 0xF2F7F7,
                 "terminal": 0x141210, "luxury": 0x10100F}

# The overlay drawn from the figures it is specified by, independently of the program's painter:
# the background, the date line, then per row the rank, the title and the category's label.
REFERENCE_PICTURE = """
const [rows] = arguments;
const ok = screen.width > 0 && screen.height > 0;
const w = ok ? screen.width : 1920, h = ok ? screen.height : 1080, u = h / 1080;
const c = document.createElement('canvas'); c.width = w; c.height = h;
const x = c.getContext('2d');
x.fillStyle = '#0e0d0b'; x.fillRect(0, 0, w, h); x.textBaseline = 'top';
const put = (colour, px, text, left, top) => {
  x.fillStyle = colour; x.font = Math.round(px * u) + 'px Georgia, serif'; x.fillText(text, left * u, top * u); };
put('#8a8377', 28, new Date().toLocaleDateString(undefined, {weekday: 'long', month: 'long', day: 'numeric'}), 80, 70);
rows.forEach(([title, label], i) => {
  const y = 220 + 130 * i;
  put('#e9a23b', 48, String(i + 1).padStart(2, '0'), 80, y);
  put('#f2ede4', 52, title, 180, y - 6);
  if (label) put('#8a8377', 26, label, 180, y + 56);
});
return c.toDataURL('image/png').split(',')[1];
"""


def pixel(path, x, y):
    out = run(["convert", path, "-format", f"%[pixel:p{{{x},{y}}}]", "info:"]).stdout.strip()
    r, g, b = (int(v) for v in out[out.index("(") + 1:-1].split(",")[:3])
    return b << 16 | g << 8 | r


def execute_sql(app, query, values=()):
    status, answer = app.invoke("main", "plugin:sql|execute", {"db": "sqlite:vorlane.db", "query": query, "values": list(values)})
    assert status == "ok", answer


def test_skins_title_bar_wallpaper_overlay_and_the_save_dialog(build):
    with running(build, env={"GSETTINGS_BACKEND": "keyfile"}, prepare=lambda app: seed_settings(app, SETTLED_USER)) as app:
        env = dict(app.env)
        mine = os.path.join(app.tmp, "mine.png")
        shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "public", "yoxel-mark.svg"), mine)

        def desktop():
            return run(["gsettings", "get", "org.gnome.desktop.background", "picture-uri"], env=env).stdout.strip().strip("'")

        run(["gsettings", "set", "org.gnome.desktop.background", "picture-uri", "file://" + mine], env=env)
        wait_frame_ready(app.page("main"))  # the database migrated
        for i, (title, category, urgency, status, kind) in enumerate([
                ("Renew the passport", "admin", 30, "open", "task"), ("Call the bank", "call", 90, "open", "task"),
                ("Water the plants", "other", 10, "open", "task"), ("Paid already", "errand", 99, "done", "task"),
                ("A heading", "other", 99, "open", "heading")]):
            execute_sql(app, "INSERT INTO task (id, title, category, urgency, importance, status, kind, created_at, updated_at)"
                        " VALUES ($1, $2, $3, $4, $4, $5, $6, $7, $7)",
                        [f"t{i}", title, category, urgency, status, kind, "2026-03-01T09:00:00.000Z"])
        reload_main(app)

        # Each skin from the picker: the title bar takes the skin's background.
        main = open_settings(app)
        window = app.x_windows()["Yoxel"]
        shot = screenshot_path("settings-titlebar.png")
        for skin, caption in SKIN_CAPTIONS.items():
            main.execute("[...document.querySelectorAll('.vl-skin-card')].find(c => c.textContent.startsWith(arguments[0])).click()",
                         {"eink": "E-ink"}.get(skin, skin.capitalize()))

            def bar_coloured():
                subprocess.run(["import", "-window", window, shot], check=True)
                return pixel(shot, 40, 12) == caption

            wait_until(bar_coloured, timeout=5, interval=0.2, what=f"the {skin} title bar")
            assert main.execute("return document.documentElement.dataset.skin") == skin

        # The overlay: the top tasks of every case painted, stored and made the desktop's picture.
        main.execute("[...document.querySelectorAll('.vl-settings [role=tab]')].find(t => t.textContent === 'Briefing').click()")
        main.execute(ROW_BUTTON + "row.querySelector('[role=switch]').click()", "Wallpaper overlay")
        overlay = os.path.join(user_folder(app), "wallpaper-overlay.png")
        wait_until(lambda: desktop() == "file://" + overlay, timeout=15, what="the overlay as the wallpaper")
        reference = screenshot_path("wallpaper-reference.png")
        with open(reference, "wb") as f:
            f.write(base64.b64decode(main.execute(REFERENCE_PICTURE, [["Call the bank", "Call"], ["Renew the passport", "Admin"],
                                                                     ["Water the plants", None]])))
        painted = shutil.copy(overlay, screenshot_path("wallpaper-overlay.png"))
        compared = run(["compare", "-metric", "AE", painted, reference, screenshot_path("wallpaper-difference.png")])
        assert compared.stderr.strip() == "0", f"{compared.stderr.strip()} pixels differ; see {os.path.dirname(painted)}"
        assert run(["identify", "-format", "%w %h", painted]).stdout == "1920 1080"

        main.execute(ROW_BUTTON + "row.querySelector('[role=switch]').click()", "Wallpaper overlay")
        wait_until(lambda: desktop() == "file://" + mine, timeout=15, what="the user's wallpaper back")

        # The save dialog, driven through the X server: the chosen path may be written once.
        chosen = os.path.join(app.tmp, "exports", "days.csv")
        os.makedirs(os.path.dirname(chosen))
        main.execute("window.__saved = null; window.__YX_INTERNALS__.invoke('plugin:dialog|save', {options: {"
                     "title: 'Export Yoxel analytics', defaultPath: 'yoxel-analytics-2027-01-05.csv',"
                     "filters: [{name: 'CSV spreadsheet', extensions: ['csv']}]}})"
                     ".then(v => window.__saved = ['ok', v], e => window.__saved = ['err', e])")
        dialog = wait_until(lambda: run(["xdotool", "search", "--name", "^Export Yoxel analytics$"]).stdout.split(),
                            what="the save dialog")[0]
        run(["xdotool", "windowactivate", "--sync", dialog])
        run(["xdotool", "key", "ctrl+a"])
        run(["xdotool", "type", "--delay", "5", chosen])
        run(["xdotool", "key", "Return"])
        assert wait_until(lambda: main.execute("return window.__saved"), what="the chosen path") == ["ok", chosen]
        assert app.invoke("main", "plugin:fs|write_text_file", {"path": chosen, "data": "day\r\n2027-01-05\r\n"}) == ("ok", None)
        with open(chosen, newline="") as f:
            assert f.read() == "day\r\n2027-01-05\r\n"
        refused = ("err", "the path was not chosen in a save dialog")
        assert app.invoke("main", "plugin:fs|write_text_file", {"path": chosen, "data": "again"}) == refused
        elsewhere = os.path.join(app.tmp, "elsewhere.csv")
        assert app.invoke("main", "plugin:fs|write_text_file", {"path": elsewhere, "data": "x"}) == refused
        assert not os.path.exists(elsewhere)
        assert glob.glob(os.path.join(app.tmp, "exports", "*")) == [chosen]
