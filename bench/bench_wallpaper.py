"""The wallpaper overlay in the real program: painting and encoding the picture (the page's measure
"vl:wallpaper-painted") at 1920 x 1080 and 3840 x 2160, and the whole way from the switch in Settings
to the applied wallpaper ("vl:wallpaper-applied": paint, encode, the bytes through the bridge, the
file stored, the desktop setting written)."""
import os
import statistics
import subprocess

from harness import SETTLED_USER, App, open_settings, seed_settings, user_folder, wait_until

MEASURES = "return performance.getEntriesByName(arguments[0], 'measure').map(e => e.duration);"
SWITCH = ("[...document.querySelectorAll('.vl-settings-row')].find(r => r.querySelector('.vl-settings-row-title')"
          ".textContent === 'Wallpaper overlay').querySelector('[role=switch]').click()")
# The page paints at the screen's size as it reports it: the bench reports a bigger one.
SCREEN = ("Object.defineProperty(screen, 'width', {value: arguments[0], configurable: true});"
          "Object.defineProperty(screen, 'height', {value: arguments[1], configurable: true});")


def run(build, table, rounds=5):
    app = App(build, env={"GSETTINGS_BACKEND": "keyfile"})
    figures = {}
    try:
        seed_settings(app, SETTLED_USER)
        app.launch()
        mark = os.path.join(app.tmp, "mine.svg")
        with open(mark, "w") as f:
            f.write("<svg xmlns='http://www.w3.org/2000/svg'/>")
        subprocess.run(["gsettings", "set", "org.gnome.desktop.background", "picture-uri", "file://" + mark],
                       env=app.env, check=True)
        main = open_settings(app, "Briefing")
        for width, height in ((1920, 1080), (3840, 2160)):
            main.execute(SCREEN, width, height)
            main.execute("performance.clearMeasures()")
            for i in range(rounds):
                main.execute(SWITCH)  # on: paint and apply
                wait_until(lambda: len(main.execute(MEASURES, "vl:wallpaper-applied")) == i + 1, timeout=60,
                           what="the overlay applied")
                main.execute(SWITCH)  # off: the user's wallpaper back
                wait_until(lambda: not os.path.exists(os.path.join(user_folder(app), "wallpaper-backup.path")),
                           timeout=30, what="the wallpaper restored")
            figures[(width, height)] = (main.execute(MEASURES, "vl:wallpaper-painted"),
                                        main.execute(MEASURES, "vl:wallpaper-applied"))
    finally:
        app.close()
    rows = []
    for (width, height), (painted, applied) in figures.items():
        med = statistics.median
        rows.append((f"paint + encode PNG, {width} x {height}", f"median {med(painted):.0f} ms, worst {max(painted):.0f} ms"))
        rows.append((f"switch -> wallpaper applied, {width} x {height}", f"median {med(applied):.0f} ms, worst {max(applied):.0f} ms"))
    table(f"the wallpaper overlay (measured in the main page, {rounds} rounds each)", rows)
