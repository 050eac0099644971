"""Loopback stand-ins of the internet services for end-to-end tests.

    standin = ServiceStandin()                  # tools/service-standin on a free port
    with running(build, binary="yoxel-e2e", env=standin.app_env()) as app: ...
    standin.script_openrouter("*", {"content": "..."})
    standin.requests()                          # what the program sent
    standin.sql("SELECT title FROM task")        # the hosted rows (a throwaway PostgreSQL cluster)
    standin.stop()

`yoxel-e2e` trusts the stand-in's throwaway certificate for 127.0.0.1 (YX_TEST_TLS_CERT) and uses
its origin in place of every built-in service address (YX_TEST_SERVICE_ORIGIN).
"""
import json
import os
import ssl
import subprocess
import sys
import urllib.parse
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCRIPT = os.path.join(ROOT, "tools", "service-standin", "standin.py")


class ServiceStandin:
    def __init__(self):
        self.proc = subprocess.Popen([sys.executable, SCRIPT], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        started = json.loads(self.proc.stdout.readline())
        self.port, self.ca = started["port"], started["ca"]
        self.origin = f"https://127.0.0.1:{self.port}"
        self._tls = ssl.create_default_context(cafile=self.ca)

    def app_env(self):
        return {"YX_TEST_TLS_CERT": self.ca, "YX_TEST_SERVICE_ORIGIN": self.origin}

    def _control(self, method, path, payload=None):
        data = json.dumps(payload).encode() if payload is not None else None
        req = urllib.request.Request(self.origin + path, data=data, method=method,
                                     headers={"content-type": "application/json"})
        with urllib.request.urlopen(req, context=self._tls, timeout=10) as r:
            body = r.read()
            return json.loads(body) if body else None

    def script_openrouter(self, model, *answers):
        self._control("POST", "/control/script", {"route": "openrouter", "key": model, "answers": list(answers)})

    def script_proxy(self, tier, *answers):
        self._control("POST", "/control/script", {"route": "proxy", "key": tier, "answers": list(answers)})

    def requests(self):
        return self._control("GET", "/control/requests")

    def token(self, expires_in=3600):
        return self._control("POST", "/control/token", {"expiresIn": expires_in})["token"]

    def reset(self):
        self._control("POST", "/control/reset", {})

    # --- the hosted account (sign-in service and tables) ---
    def otp(self, email):
        """The last one-time code "e-mailed" to the address."""
        return self._control("GET", f"/control/account/otp?email={urllib.parse.quote(email)}")["code"]

    def account_user(self, email, password=None):
        """Makes (or finds) the account, sets its password, signs it in: {"id", "session"}."""
        return self._control("POST", "/control/account/user", {"email": email, "password": password})

    def fail_auth(self, route, **failure):
        """The next request of the auth route fails so ({"drop": True}: the connection is dropped)."""
        self._control("POST", "/control/account/fail", {"route": route, **failure})

    def sql(self, query, params=None):
        """Rows of SQL run on the hosted tables as their owner."""
        return self._control("POST", "/control/account/sql", {"sql": query, "params": params or []})

    def upsert(self, session, table, row):
        """Writes a row into a hosted table as another device signed in with `session` does."""
        req = urllib.request.Request(
            f"{self.origin}/rest/v1/{table}?on_conflict=user_id,id", data=json.dumps(row).encode(), method="POST",
            headers={"content-type": "application/json", "apikey": "sb_publishable_other_device",
                     "authorization": "Bearer " + session["access_token"], "prefer": "resolution=merge-duplicates"})
        with urllib.request.urlopen(req, context=self._tls, timeout=10) as r:
            assert r.status == 201, r.status

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            self.proc.wait(timeout=10)


def tasks_reply(*titles):
    """A structuring reply holding these task titles."""
    return json.dumps({"tasks": [{"title": t, "category": "other", "urgency": 40, "importance": 50,
                                  "calendarBound": False, "dueAt": None, "notes": ""} for t in titles]})
