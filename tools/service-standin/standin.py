#!/usr/bin/env python3
"""A loopback HTTPS stand-in for the internet services the main page talks to: the AI service
(OpenRouter's chat completions) and the hosted project (its AI proxy, its sign-in service and its
table API, whose rows live in a throwaway PostgreSQL cluster made on first use), with control
routes the tests use to script answers and read what was asked.

Serves on 127.0.0.1 at a free port with a throwaway self-signed certificate, and answers CORS
preflights, since the pages call it from their own origin. Prints one JSON line on stdout once it
listens:
    {"port": <port>, "ca": "<path of the certificate to trust>"}

Routes of the services: see ai_routes.py, auth_routes.py and rest_routes.py. Common control routes:
    GET  /control/requests   every request to a service route, oldest first:
                             [{"route", "key", "authorization", "contentType", "body", ...}]
    GET  /control/held       {"held": n}: how many answers are being held back now
    POST /control/release    lets every held answer go
    POST /control/reset      forgets recorded requests and every module's scripts; releases held
                             answers; forgets the accounts and makes the hosted tables anew

Ends when stdin closes or on SIGTERM.
"""
import json
import os
import sys
import threading
import traceback
from http.server import BaseHTTPRequestHandler
from urllib.parse import parse_qs, parse_qsl, urlsplit

HERE = os.path.dirname(os.path.abspath(__file__))


def _debian_python():
    """The account routes need psycopg2, which Debian installs for its own python3: when another
    interpreter runs this script, hand over to Debian's."""
    try:
        import psycopg2  # noqa: F401
    except ImportError:
        system = "/usr/bin/python3"
        if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system):
            os.execv(system, [system, os.path.abspath(__file__), *sys.argv[1:]])


if __name__ == "__main__":
    _debian_python()

sys.path.insert(0, os.path.join(HERE, "..", "loopback"))
from standin_server import serve  # noqa: E402

import account_db  # noqa: E402
import holds  # noqa: E402
import account_state  # noqa: E402
import ai_routes  # noqa: E402
import auth_routes  # noqa: E402
import rest_routes  # noqa: E402

# Each module offers ROUTES {(method, path): handler(request)} and RESETS [callable], and may offer
# match(method, path) -> handler for routes with a variable part.
MODULES = [ai_routes, auth_routes, rest_routes]
# Service routes that the account "down" switch takes off the network.
ACCOUNT_PREFIXES = (auth_routes.PREFIX + "/", rest_routes.PREFIX)

RECORDED = []
RECORD_LOCK = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in separate writes: without this, Nagle's algorithm and the peer's
    # delayed acknowledgement hold every answer back by about 40 ms.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    # --- what the route handlers use ---
    def json(self):
        try:
            return json.loads(self.raw_body or b"null")
        except ValueError:
            return None

    def record(self, route, **extra):
        entry = {"route": route, "authorization": self.headers.get("authorization"),
                 "contentType": self.headers.get("content-type"), "body": self.json(), **extra}
        with RECORD_LOCK:
            RECORDED.append(entry)

    def send(self, status, data=b"", content_type=None, length=True, headers=None):
        try:
            self.send_response(status)
            self._cors()
            for name, value in (headers or {}).items():
                self.send_header(name, value)
            if content_type and data:
                self.send_header("content-type", content_type)
            if length:
                self.send_header("content-length", str(len(data)))
            else:
                self.send_header("connection", "close")
                self.close_connection = True
            self.end_headers()
            if data and self.command != "HEAD":  # a HEAD answer has headers only
                self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError, OSError):
            self.close_connection = True  # the client gave up (an abort, or a body it stopped reading)

    def send_json(self, status, payload=None):
        self.send(status, b"" if payload is None else json.dumps(payload).encode(), "application/json")

    def drop(self):
        """Closes the connection without an answer, as a service that went away does."""
        self.close_connection = True
        try:
            self.connection.shutdown(2)
        except OSError:
            pass

    # --- dispatch ---
    def _cors(self):
        self.send_header("access-control-allow-origin", "*")
        self.send_header("access-control-expose-headers", "Content-Range")

    def do_OPTIONS(self):
        self.send_response(204)
        self._cors()
        self.send_header("access-control-allow-methods", "GET, POST, PATCH, DELETE, HEAD, OPTIONS")
        self.send_header("access-control-allow-headers", self.headers.get("access-control-request-headers") or "*")
        self.send_header("access-control-max-age", "600")
        self.send_header("content-length", "0")
        self.end_headers()

    def _dispatch(self, method):
        length = int(self.headers.get("content-length") or 0)
        self.raw_body = self.rfile.read(length) if length else b""
        url = urlsplit(self.path)
        self.route_path = url.path
        self.query_text = url.query
        self.query = parse_qs(url.query, keep_blank_values=True)
        self.query_pairs = parse_qsl(url.query, keep_blank_values=True)
        if method == "GET" and self.route_path == "/control/requests":
            with RECORD_LOCK:
                return self.send_json(200, list(RECORDED))
        if method == "GET" and self.route_path == "/control/held":
            return self.send_json(200, {"held": holds.held()})
        if method == "POST" and self.route_path == "/control/reset":
            with RECORD_LOCK:
                RECORDED.clear()
            reset_all()
            return self.send_json(204)
        if account_state.state().down and self.route_path.startswith(ACCOUNT_PREFIXES):
            return self.drop()
        for module in MODULES:
            handler = module.ROUTES.get((method, self.route_path))
            if handler is None and hasattr(module, "match"):
                handler = module.match(method, self.route_path)
            if handler:
                try:
                    return handler(self)
                except Exception as error:  # a fault of the stand-in: say so rather than drop the connection
                    traceback.print_exc()
                    return self.send_json(500, {"code": "XX000", "message": f"stand-in fault: {error!r}"})
        self.send_json(404, {"error": "no such route"})

    def do_GET(self):
        self._dispatch("GET")

    def do_HEAD(self):
        self._dispatch("HEAD")

    def do_POST(self):
        self._dispatch("POST")


def reset_all():
    for module in MODULES:
        for reset in module.RESETS:
            reset()


def stop_all():
    holds.release()
    account_db.stop()


def main():
    serve(Handler, "services", on_stop=stop_all)


if __name__ == "__main__":
    main()
