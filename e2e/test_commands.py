"""The program's commands from the pages that are granted them, through the real bridge."""
import base64
import os
import sqlite3
import subprocess
import time
import zlib
import struct

from harness import LAUNCH_TIMEOUT, running, run, wait_until, x_rect

# A 1 x 1 PNG.
def tiny_png():
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"\x00\xff\x74\x58\xff"
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def app_dir(app):
    return os.path.join(app.home, ".local/share/app.yoxel.vorlane")


def test_shell_commands_from_the_main_page(build):
    with running(build) as app:
        assert app.invoke("main", "get_api_key") == ("err", "No matching entry found in secure storage")
        assert app.invoke("main", "set_api_key", {"key": "  sk-or-test  "}) == ("ok", None)
        assert app.invoke("main", "get_api_key") == ("ok", "  sk-or-test  ")
        assert app.invoke("main", "autostart_is_enabled") == ("ok", False)
        assert app.invoke("main", "autostart_enable") == ("ok", None)
        assert app.invoke("main", "autostart_is_enabled") == ("ok", True)
        entry = os.path.join(app.home, ".config/autostart/app.yoxel.vorlane.desktop")
        assert os.path.exists(entry)
        assert app.invoke("main", "autostart_disable") == ("ok", None)
        assert app.invoke("main", "autostart_disable") == ("err", "No such file or directory (os error 2)")
        assert app.invoke("main", "set_titlebar_colors", {"caption": 0x202020, "text": 0xF0F0F0}) == ("ok", None)
        assert app.invoke("main", "set_titlebar_colors", {"caption": -1, "text": 0})[1].startswith(
            "invalid args `caption` for command `set_titlebar_colors`: ")
        assert app.invoke("main", "panel_should_show") == ("ok", True)


def test_backups_from_the_main_page(build):
    with running(build) as app:
        folder = app_dir(app)
        assert app.invoke("main", "plugin:sql|load", {"db": "sqlite:vorlane.db"}) == ("ok", "sqlite:vorlane.db")
        app.invoke("main", "plugin:sql|execute", {"db": "sqlite:vorlane.db", "query": "CREATE TABLE IF NOT EXISTS t(x)"})
        kind, path = app.invoke("main", "backup_database", {"targetVersion": 99})
        assert (kind, path) == ("ok", os.path.join(folder, "vorlane.pre-v99.bak"))
        # One complete database, taken through the program's connection, the log's content included.
        assert not os.path.exists(path + "-wal")
        copy = sqlite3.connect(path)
        assert copy.execute("SELECT name FROM sqlite_master WHERE name = 't'").fetchall() == [("t",)]
        copy.close()
        assert app.invoke("main", "backup_database", {"targetVersion": 99}) == ("ok", path)  # kept, not copied again
        kind, labeled = app.invoke("main", "backup_database_labeled", {"label": "Pre Account/Switch"})
        assert kind == "ok" and os.path.basename(labeled).startswith("vorlane.pre-account-switch-"), (kind, labeled)
        assert app.invoke("main", "backup_database", {})[1] == (
            "invalid args `targetVersion` for command `backup_database`: "
            "command backup_database missing required key targetVersion")


def test_panel_commands_from_the_panel_page(build):
    with running(build) as app:
        panel_x = wait_until(lambda: app.x_windows().get("Yoxel panel"), what="the panel window")
        # The page places its own dot once it has its configuration: let that happen first.
        wait_until(lambda: app.page("panel").execute("return document.body.hasAttribute('data-vl-placed')"),
                   timeout=LAUNCH_TIMEOUT, what="the panel page's own first placement")
        assert app.invoke("panel", "panel_work_area") == ("ok", [0, 0, 1920, 1040])
        assert app.invoke("panel", "panel_button_down") == ("ok", False)
        assert app.invoke("panel", "panel_place", {"x": 101, "y": 203, "w": 377, "h": 420}) == ("ok", None)
        assert app.invoke("panel", "panel_glance") == ("ok", None)
        wait_until(lambda: app.is_mapped(panel_x), what="the panel shown")

        def geometry():
            return x_rect(panel_x)

        wait_until(lambda: geometry() == [101, 203, 377, 420], what="the panel at its exact rectangle")
        spring = {"mass": 1, "tension": 170, "friction": 26, "clamp": True}
        assert app.invoke("panel", "panel_place_tween",
                          {"x": 600, "y": 300, "w": 377, "h": 420, "sx": spring, "sy": [1, 170, 26],
                           "immediate": False}) == ("ok", None)
        wait_until(lambda: geometry() == [600, 300, 377, 420], timeout=5, what="the animated move's end")
        assert app.invoke("panel", "panel_place", {"x": 10.5, "y": 0, "w": 1, "h": 1})[1].startswith(
            "invalid args `x` for command `panel_place`: ")
        assert app.invoke("panel", "panel_hide") == ("ok", None)
        wait_until(lambda: not app.is_mapped(panel_x), what="the panel hidden")


def test_dictation_commands_from_the_panel_page(build):
    with running(build) as app:
        kind, models = app.invoke("panel", "dictation_models")
        assert kind == "ok"
        assert [(m["id"], m["installed"]) for m in models] == [("tiny", False), ("base", False), ("small", False)]
        # Key order as the page sees it (WebDriver's own serialisation does not keep it).
        keys = app.page("panel").execute_async(
            "const done = arguments[0]; window.__YX_INTERNALS__.invoke('dictation_models', {})"
            ".then(m => done(Object.keys(m[0])));")
        assert keys == ["id", "label", "bytes", "installed"]
        assert models[0]["bytes"] == 77691713
        assert os.path.isdir(os.path.join(app_dir(app), "whisper-models"))
        assert app.invoke("panel", "dictation_level") == ("ok", 0.0)
        assert app.invoke("panel", "dictation_start", {"language": None}) == ("err", "NO_MODEL")
        assert app.invoke("panel", "dictation_stop") == ("err", "NOT_RECORDING")
        assert app.invoke("panel", "dictation_cancel") == ("ok", None)
        assert app.invoke("panel", "dictation_install_model", {"id": "huge"}) == ("err", "unknown model huge")


def test_wallpaper_commands_from_the_main_page(build):
    with running(build, env={"GSETTINGS_BACKEND": "keyfile"}) as app:
        env = dict(app.env)
        original = os.path.join(app.tmp, "mine.png")
        with open(original, "wb") as f:
            f.write(tiny_png())
        subprocess.run(["gsettings", "set", "org.gnome.desktop.background", "picture-uri", "file://" + original],
                       env=env, check=True)
        png = list(tiny_png())
        assert app.invoke("main", "save_wallpaper_png", {"bytes": png}) == ("ok", None)
        overlay = os.path.join(app_dir(app), "wallpaper-overlay.png")
        with open(overlay, "rb") as f:
            assert f.read() == tiny_png()
        assert app.invoke("main", "save_wallpaper_png", {"bytes": [1, 2, 3]}) == ("err", "wallpaper data is not a PNG")
        assert app.invoke("main", "apply_wallpaper_overlay") == ("ok", None)

        def current():
            return subprocess.run(["gsettings", "get", "org.gnome.desktop.background", "picture-uri"], env=env,
                                  capture_output=True, text=True).stdout.strip().strip("'")

        wait_until(lambda: current() == "file://" + overlay, what="the overlay as the wallpaper")
        with open(os.path.join(app_dir(app), "wallpaper-backup.path")) as f:
            assert f.read() == original
        assert app.invoke("main", "restore_original_wallpaper", {"legacyPath": None}) == ("ok", None)
        wait_until(lambda: current() == "file://" + original, what="the user's wallpaper back")
        assert not os.path.exists(os.path.join(app_dir(app), "wallpaper-backup.path"))
        assert app.invoke("main", "restore_original_wallpaper") == ("err", "no original wallpaper backup was found")
