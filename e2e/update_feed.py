"""A loopback update feed for end-to-end tests: tools/update-host serving a manifest and packages,
a minisign key pair made with Debian's minisign, and the environment that points the test-only
`yoxel-update-test` at them.

    feed = UpdateFeed()
    feed.publish("0.8.1", package_bytes)               # signed with the feed's key
    feed.publish("0.8.1", package_bytes, signed=other)  # a signature over other bytes
    with running(build, env=feed.app_env(), ...) as app: ...
    feed.stop(); feed.start()                           # the same port and authority again
    feed.close()
"""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HOST = os.path.join(ROOT, "tools", "update-host", "update_host.py")


class UpdateFeed:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="yx-e2e-feed-")
        self.root = os.path.join(self.dir, "root")
        self.certs = os.path.join(self.dir, "certs")
        os.makedirs(os.path.join(self.root, "updates"))
        os.makedirs(self.certs)
        self.key = os.path.join(self.dir, "key.sec")
        subprocess.run(["minisign", "-G", "-W", "-p", os.path.join(self.dir, "key.pub"), "-s", self.key],
                       check=True, capture_output=True)
        with open(os.path.join(self.dir, "key.pub"), "rb") as f:
            self.pubkey = base64.b64encode(f.read()).decode()
        self.port = 0
        self.proc = None
        self.start()

    def start(self):
        self.proc = subprocess.Popen([sys.executable, HOST, "--root", self.root, "--certs", self.certs,
                                      "--port", str(self.port)], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        started = json.loads(self.proc.stdout.readline())
        self.port, self.ca = started["port"], started["ca"]

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.stdin.close()
            self.proc.wait(timeout=10)
        self.proc = None

    def close(self):
        self.stop()
        shutil.rmtree(self.dir, ignore_errors=True)

    def publish(self, version, package, signed=None):
        """Offers `package` (bytes) as `version`, signed over `signed` (default: the package itself)."""
        name = f"yoxel-{version}"
        path = os.path.join(self.root, name)
        with open(path, "wb") as f:
            f.write(package)
        source = os.path.join(self.dir, "signed")
        with open(source, "wb") as f:
            f.write(package if signed is None else signed)
        # The trusted comment states the release, as the README's release steps sign it.
        subprocess.run(["minisign", "-S", "-s", self.key, "-m", source, "-x", source + ".minisig",
                        "-t", f"version:{version} file:{name}"], check=True, capture_output=True)
        with open(source + ".minisig", "rb") as f:
            signature = base64.b64encode(f.read()).decode()
        manifest = {"version": version, "notes": "Test release.", "pub_date": "2027-01-05T10:00:00Z",
                    "platforms": {"linux-x86_64": {"url": f"https://127.0.0.1:{self.port}/{name}", "signature": signature}}}
        with open(os.path.join(self.root, "updates", "latest.json"), "w") as f:
            json.dump(manifest, f)

    def app_env(self):
        return {"YX_TEST_UPDATE_ENDPOINT": f"https://127.0.0.1:{self.port}/updates/latest.json",
                "YX_TEST_UPDATE_PUBKEY": self.pubkey, "YX_TEST_UPDATE_CA": self.ca}
