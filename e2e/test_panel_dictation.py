"""Dictation from the panel in the real program (the test build `yoxel-e2e`): a private PulseAudio
daemon whose null sink's monitor is the microphone, espeak-ng speech played into it, a generated
model the program downloads from a loopback host (a corrupt answer first, then the model), and the
AI service's loopback stand-in that files the words."""
import os
import shutil
import tempfile

from dictation_rig import GeneratedModel, ModelHost, PulseDaemon, models_folder, settle_audio
from harness import forget_api_key, running, wait_until, x_rect
from panel_page import click_js, mode, select, wait_for_dot, windows_of
from standins import ServiceStandin, tasks_reply

SETUP = [772, 827, 377, 200]       # the setup card at the bottom
LISTENING = [860, 971, 200, 56]
RECEIPT_TEXT = "return document.querySelector('.vl-panel-receipt-text')?.textContent ?? null"
MAIN_BUTTON = "return document.querySelector('.vl-panel-setup .vl-panel-begin')?.textContent ?? null"
# Every text the setup card's main button and the receipt show from now on, and the highest meter
# bar drawn. (A receipt's text can give way to the next within one poll of the test.)
WATCH = ("window.__seen = []; window.__receipts = []; window.__meter = 0;"
         "new MutationObserver(() => {"
         "  const b = document.querySelector('.vl-panel-setup .vl-panel-begin');"
         "  if (b && window.__seen.at(-1) !== b.textContent) window.__seen.push(b.textContent);"
         "  const r = document.querySelector('.vl-panel-receipt-text');"
         "  if (r && window.__receipts.at(-1) !== r.textContent) window.__receipts.push(r.textContent);"
         "  for (const bar of document.querySelectorAll('.vl-panel-listen-bar'))"
         "    window.__meter = Math.max(window.__meter, Number(/scaleY\\(([0-9.]+)\\)/.exec(bar.style.transform)?.[1] ?? 0));"
         "}).observe(document.body, {subtree: true, childList: true, characterData: true, attributes: true});")


def speak_into_the_microphone(app):
    click_js(app, ".vl-panel-dot-hit")
    click_js(app, '.vl-panel-rail-btn[aria-label="Speak a note"]')


def test_panel_dictation_installs_a_model_records_and_files(build):
    tmp = tempfile.mkdtemp(prefix="yx-dictation-")
    sound = PulseDaemon()
    standin = ServiceStandin()
    model = GeneratedModel(tmp)
    host = ModelHost(tmp, model.path, "corrupt,paced")
    speech = sound.speech("hello world, this is the panel")
    # The desktop's keyring is shared by every end-to-end test: no key is left in it, so the first
    # filing has no AI route.
    forget_api_key()
    try:
        env = {**standin.app_env(), **sound.env(), **host.env(model)}
        with running(build, binary="yoxel-e2e", env=env) as app:
            main_x, panel_x = windows_of(app)
            wait_for_dot(app, panel_x)
            folder = models_folder(app.home)

            # No model yet: the microphone offers the smallest one, at its size.
            speak_into_the_microphone(app)
            wait_until(lambda: x_rect(panel_x) == SETUP, what="the setup card")
            panel = app.page("panel")
            assert panel.execute("return document.querySelector('.vl-panel-setup-body').textContent").startswith(
                "Dictation needs a 3 MB voice model.")
            panel.execute(WATCH)

            # The first answer is corrupt: "Try again", and nothing is left in the models folder.
            click_js(app, ".vl-panel-setup .vl-panel-begin")
            wait_until(lambda: app.page("panel").execute(MAIN_BUTTON) == "Try again", timeout=20, what="Try again")
            assert os.listdir(folder) == []
            assert app.page("panel").execute("return document.querySelector('.vl-panel-setup-body').textContent") == \
                "That didn’t record. Nothing was saved."

            # The second is the model: the percentage rises and recording starts by itself.
            app.page("panel").execute("window.__seen = []")
            click_js(app, ".vl-panel-setup .vl-panel-begin")
            wait_until(lambda: mode(app) == "listening", timeout=30, what="recording after the install")
            assert os.listdir(folder) == ["ggml-tiny.bin"]
            seen = [t for t in app.page("panel").execute("return window.__seen") if t.endswith("%")]
            percents = [int(t[:-1]) for t in seen]
            assert len(percents) >= 3 and percents == sorted(set(percents)), seen
            assert x_rect(panel_x) == LISTENING

            # Speech reaches the meter; "Stop recording" gives the words, on the receipt.
            sound.play(speech)
            settle_audio()
            assert app.page("panel").execute("return window.__meter") > 0.3
            click_js(app, ".vl-panel-listen-stop")
            # Transcribing is bound by the processors: with the machine loaded at four times their
            # number it took past 30 s.
            wait_until(lambda: "hello world" in app.page("panel").execute("return window.__receipts"), timeout=120,
                       what="the transcript")

            # Without an AI route the filing fails: the receipt says so, and the words wait in History.
            wait_until(lambda: app.page("panel").execute(RECEIPT_TEXT) == "Couldn’t reach the AI — saved to History",
                       timeout=20, what="the failed filing on the receipt")
            wait_until(lambda: select(app, "SELECT text, source FROM recovered") == [{"text": "hello world", "source": "dictation"}],
                       what="the words kept in History")
            click_js(app, ".vl-panel-receipt-act")
            wait_until(lambda: mode(app) == "dot", what="the panel at rest")

            # With the AI's key the words become a task.
            assert app.invoke("main", "set_api_key", {"key": "sk-or-e2e-key"}) == ("ok", None)
            standin.script_openrouter("*", {"content": tasks_reply("Say hello to the world")})
            speak_into_the_microphone(app)
            wait_until(lambda: mode(app) == "listening", what="recording")
            app.page("panel").execute("window.__receipts = []")
            sound.play(speech)
            settle_audio()
            click_js(app, ".vl-panel-listen-stop")
            # Transcribing is bound by the processors: with the machine loaded at four times their
            # number it took past 30 s.
            wait_until(lambda: "hello world" in app.page("panel").execute("return window.__receipts"), timeout=120,
                       what="the transcript")
            wait_until(lambda: select(app, "SELECT title FROM task WHERE deleted_at IS NULL") == [{"title": "Say hello to the world"}],
                       timeout=20, what="the task filed")
            sent = standin.requests()
            assert [r["body"]["messages"][-1]["content"] for r in sent] == ["BEGIN DUMP\nhello world\nEND DUMP"], sent
            assert app.page("panel").execute("return [...document.querySelectorAll('.vl-panel-receipt-act')].map(b => b.textContent)") \
                == ["Undo", "Edit"]
    finally:
        host.stop()
        standin.stop()
        sound.stop()
        forget_api_key()
        shutil.rmtree(tmp, ignore_errors=True)
