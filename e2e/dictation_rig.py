"""What dictation needs in end-to-end tests and benchmarks, all private to the test:

    sound = PulseDaemon()          # a PulseAudio daemon with a null sink whose monitor is the default source
    sound.say("hello world")       # espeak-ng speech played into the sink (the program hears it)
    model = GeneratedModel(tmp)    # a small model made by tools/gen-model: always transcribes "hello world"
    host = ModelHost(tmp, model.path, "corrupt,paced")   # tests/dictation/model_host.py with a throwaway CA
    env = {**sound.env(), **host.env(model)}              # for the test build `yoxel-e2e`
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

from harness import ROOT, wait_until


class PulseDaemon:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="yx-pulse-")
        self.server = f"unix:{self.dir}/pulse/native"
        env = dict(os.environ, HOME=self.dir, XDG_RUNTIME_DIR=self.dir)
        self.proc = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=no", "--log-level=error",
             "-L", "module-native-protocol-unix auth-anonymous=1", "-L", "module-null-sink sink_name=yxsink"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: self.pactl("info").returncode == 0, timeout=10, what="the test's PulseAudio daemon")
        assert self.pactl("set-default-source", "yxsink.monitor").returncode == 0

    def env(self):
        return {"PULSE_SERVER": self.server}

    def pactl(self, *args):
        return subprocess.run(["pactl", *args], env=dict(os.environ, PULSE_SERVER=self.server), capture_output=True)

    def speech(self, words):
        """A WAV file of `words` spoken by espeak-ng."""
        path = os.path.join(self.dir, "speech.wav")
        subprocess.run(["espeak-ng", "-w", path, words], check=True, capture_output=True)
        return path

    def play(self, wav, wait=True):
        """Plays a WAV file into the sink (the default source's monitor hears it)."""
        proc = subprocess.Popen(["paplay", "--device=yxsink", wav], env=dict(os.environ, PULSE_SERVER=self.server))
        if wait:
            assert proc.wait(timeout=30) == 0
        return proc

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=10)
        shutil.rmtree(self.dir, ignore_errors=True)


class GeneratedModel:
    """A small speech model of our own generator; whatever it hears, it writes `text`."""

    def __init__(self, folder, text="hello world"):
        self.path = os.path.join(folder, "model.bin")
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "gen-model", "gen_whisper_model.py"), self.path,
                        "--text", text], check=True)
        with open(self.path, "rb") as f:
            data = f.read()
        self.bytes = len(data)
        self.sha256 = hashlib.sha256(data).hexdigest()


class ModelHost:
    """The loopback model host serving one file, its scenarios taken in turn (`sequence`)."""

    def __init__(self, folder, model_file, sequence="ok"):
        self.ca_dir = os.path.join(folder, "ca")
        os.makedirs(self.ca_dir)
        subprocess.run(["bash", os.path.join(ROOT, "tests", "dictation", "make_test_ca.sh"), self.ca_dir], check=True)
        self.proc = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "tests", "dictation", "model_host.py"),
             "--cert", os.path.join(self.ca_dir, "server.pem"), "--key", os.path.join(self.ca_dir, "server.key"),
             "--file", model_file, "--sequence", sequence],
            stdout=subprocess.PIPE, text=True)
        self.port = int(self.proc.stdout.readline())

    def env(self, model):
        """What the test build reads: the host, the authority to trust, and the model's size and digest."""
        return {
            "YX_TEST_MODEL_HOST": f"https://127.0.0.1:{self.port}/queue/resolve/main",
            "YX_TEST_MODEL_CA": os.path.join(self.ca_dir, "ca.pem"),
            "YX_TEST_MODEL_BYTES": str(model.bytes),
            "YX_TEST_MODEL_SHA256": model.sha256,
        }

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=10)


def install_model(home, model):
    """Puts the generated model where the program looks for the smallest catalogue model."""
    folder = os.path.join(home, ".local", "share", "app.yoxel.vorlane", "whisper-models")
    os.makedirs(folder, exist_ok=True)
    shutil.copy(model.path, os.path.join(folder, "ggml-tiny.bin"))


def models_folder(home):
    return os.path.join(home, ".local", "share", "app.yoxel.vorlane", "whisper-models")


def settle_audio():
    """The null sink renders in large blocks: the end of a sound reaches its monitor a while later."""
    time.sleep(1.0)
