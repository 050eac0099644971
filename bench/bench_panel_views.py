"""The panel's surfaces: the page's work per meter refresh and the level's round trip while
recording, "Stop recording" to the receipt on screen (3 s of speech, a generated model), the brief
card to the note pad, and a pointer release to the snapped placement."""
import os
import shutil
import statistics
import subprocess
import tempfile
import time

from dictation_rig import GeneratedModel, PulseDaemon, install_model, settle_audio
from harness import forget_api_key, reload_main, running, wait_until, x_rect
from panel_page import CARD_OF_3, DOT, click_js, command, mode, press_and_move, screen_point, seed_tasks, set_setting, windows_of

# The last mark of a name on the panel page's timeline, as wall-clock milliseconds (0: none yet).
LAST_MARK = ("const e = performance.getEntriesByName(arguments[0], 'mark').at(-1);"
             "return e ? performance.timeOrigin + e.startTime : 0;")
DURATIONS = "return performance.getEntriesByName(arguments[0], 'measure').map(e => e.duration)"
RECEIPT_TEXT = "return document.querySelector('.vl-panel-receipt-text')?.textContent ?? null"
# Clicks a control, then answers how long it took until the first frame after the panel was placed
# showing `selector` (milliseconds of the page's clock).
CLICK_TO_FRAME = (
    "const [control, selector, done] = arguments; const start = performance.now();"
    "document.querySelector(control).click();"
    "const check = () => document.body.hasAttribute('data-vl-placed') && document.querySelector(selector)"
    "  ? requestAnimationFrame(() => done(performance.now() - start)) : requestAnimationFrame(check);"
    "requestAnimationFrame(check);")


def spread(values, unit="ms", digits=1):
    return f"median {statistics.median(values):.{digits}f} {unit}, worst {max(values):.{digits}f} {unit} ({len(values)})"


def after_mark(panel, name, since):
    return wait_until(lambda: (lambda t: t if t > since else None)(panel.execute(LAST_MARK, name)), timeout=30,
                      what=f"the mark {name}")


def dictation_figures(build, table, rounds=5):
    tmp = tempfile.mkdtemp(prefix="yx-bench-dictation-")
    sound = PulseDaemon()
    model = GeneratedModel(tmp)
    # Three seconds of speech: espeak-ng's words (about four seconds of them) cut.
    spoken = sound.speech("hello world, this is a note for the panel, spoken for three whole seconds")
    speech = os.path.join(tmp, "speech-3s.wav")
    subprocess.run(["sox", spoken, speech, "trim", "0", "3"], check=True)
    meter, level, receipt = [], [], []
    forget_api_key()  # the desktop's keyring is shared: no AI route, so every filing fails at once
    try:
        with running(build, binary="yoxel-e2e", env=sound.env(), prepare=lambda app: install_model(app.home, model)) as app:
            main_x, panel_x = windows_of(app)
            wait_until(lambda: x_rect(panel_x) == DOT, what="the dot")
            for _ in range(rounds):
                command(app, "dictate-start")
                wait_until(lambda: mode(app) == "listening", what="recording")
                sound.play(speech)
                settle_audio()
                panel = app.page("panel")
                meter += panel.execute(DURATIONS, "vl:meter-refresh")
                level += panel.execute(DURATIONS, "vl:dictation-level")
                receipt.append(panel.execute_async(CLICK_TO_FRAME, ".vl-panel-listen-stop", ".vl-panel-receipt"))
                # No AI route here: the filing's failure follows on the receipt; "OK" puts it away.
                wait_until(lambda: app.page("panel").execute(RECEIPT_TEXT) == "Couldn’t reach the AI — saved to History",
                           timeout=20, what="the filing's outcome")
                click_js(app, ".vl-panel-receipt-act")
                wait_until(lambda: mode(app) == "dot", what="the panel at rest")
    finally:
        sound.stop()
        shutil.rmtree(tmp, ignore_errors=True)
    table("panel dictation (yoxel-e2e, a private PulseAudio microphone, a generated model)", [
        # The page's clock counts whole milliseconds.
        ("page time per meter refresh (tick to bars drawn; 1 ms clock)", spread(meter, digits=0)),
        ("dictation_level round trip from the page, every 50 ms (1 ms clock)", spread(level, digits=0)),
        (f"\"Stop recording\" -> receipt on screen, 3 s of speech", spread(receipt, digits=0)),
    ])


def surface_figures(build, table, rounds=10):
    note, snap = [], []
    with running(build) as app:
        main_x, panel_x = windows_of(app)
        wait_until(lambda: x_rect(panel_x) == DOT, what="the dot")
        seed_tasks(app, ["Call the plumber back", "Send the invoice", "Water the plants"])
        set_setting(app, "panel.actions", "tick,snooze,begin,note")
        reload_main(app)
        for _ in range(rounds):
            command(app, "summon")
            wait_until(lambda: x_rect(panel_x) == CARD_OF_3 and mode(app) == "glance", what="the card")
            panel = app.page("panel")
            note.append(panel.execute_async(CLICK_TO_FRAME, ".vl-panel-note-btn", ".vl-note-pad"))
            wait_until(lambda: x_rect(panel_x)[2:] == [380, 300], what="the note pad")
            command(app, "toggle")
            wait_until(lambda: x_rect(panel_x) == DOT, what="the dot again")

        # Drops alternate: one near the bottom anchor (it snaps), one far away (it stays free).
        command(app, "summon")
        wait_until(lambda: x_rect(panel_x) == CARD_OF_3, what="the card")
        for _ in range(rounds):
            start = screen_point(app, panel_x, ".vl-panel-rule")
            press_and_move([start] + [(start[0] - 60 * i, start[1] - 60 * i) for i in range(1, 5)])
            wait_until(lambda: x_rect(panel_x)[:2] == [CARD_OF_3[0] - 240, CARD_OF_3[1] - 240], what="a free drop")
            time.sleep(0.5)
            panel = app.page("panel")
            before = panel.execute(LAST_MARK, "vl:panel-snapped")
            start = screen_point(app, panel_x, ".vl-panel-rule")
            released = press_and_move([start] + [(start[0] + 65 * i, start[1] + 60 * i) for i in range(1, 5)]) * 1000
            snap.append(after_mark(app.page("panel"), "vl:panel-snapped", before) - released)
            wait_until(lambda: x_rect(panel_x) == CARD_OF_3, what="the snap")
    table("panel surfaces", [
        ("brief card -> note pad, click to the first frame at the new size", spread(note, digits=0)),
        ("pointer release -> snapped panel_place done", spread(snap, digits=0)),
    ])


def run(build, table):
    dictation_figures(build, table)
    surface_figures(build, table)
