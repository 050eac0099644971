#!/usr/bin/env python3
"""A loopback HTTPS stand-in for the internet services the main page talks to: the AI service
(OpenRouter's chat completions) and the hosted project (its AI proxy), with control routes the
tests use to script answers and read what was asked.

Serves on 127.0.0.1 at a free port with a throwaway self-signed certificate, and answers CORS
preflights, since the pages call it from their own origin. Prints one JSON line on stdout once it
listens:
    {"port": <port>, "ca": "<path of the certificate to trust>"}

Routes of the services: see ai_routes.py (and each module in MODULES). Common control routes:
    GET  /control/requests   every request to a service route, oldest first:
                             [{"route", "key", "authorization", "contentType", "body", ...}]
    POST /control/reset      forgets recorded requests and every module's scripts; releases held answers

Ends when stdin closes or on SIGTERM.
"""
import json
import os
import sys
import threading
from http.server import BaseHTTPRequestHandler
from urllib.parse import urlsplit

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "loopback"))
from standin_server import serve  # noqa: E402

import ai_routes  # noqa: E402

# Each module offers ROUTES {(method, path): handler(request)} and RESETS [callable].
MODULES = [ai_routes]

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

    def send(self, status, data=b"", content_type=None, length=True):
        try:
            self.send_response(status)
            self._cors()
            if content_type and data:
                self.send_header("content-type", content_type)
            if length:
                self.send_header("content-length", str(len(data)))
            else:
                self.send_header("connection", "close")
                self.close_connection = True
            self.end_headers()
            if data:
                self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError, OSError):
            self.close_connection = True  # the client gave up (an abort, or a body it stopped reading)

    def send_json(self, status, payload=None):
        self.send(status, b"" if payload is None else json.dumps(payload).encode(), "application/json")

    # --- dispatch ---
    def _cors(self):
        self.send_header("access-control-allow-origin", "*")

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
        self.route_path = urlsplit(self.path).path
        if method == "GET" and self.route_path == "/control/requests":
            with RECORD_LOCK:
                return self.send_json(200, list(RECORDED))
        if method == "POST" and self.route_path == "/control/reset":
            with RECORD_LOCK:
                RECORDED.clear()
            reset_all()
            return self.send_json(204)
        for module in MODULES:
            handler = module.ROUTES.get((method, self.route_path))
            if handler:
                return handler(self)
        self.send_json(404, {"error": "no such route"})

    def do_GET(self):
        self._dispatch("GET")

    def do_POST(self):
        self._dispatch("POST")


def reset_all():
    for module in MODULES:
        for reset in module.RESETS:
            reset()


def main():
    serve(Handler, "services", on_stop=reset_all)


if __name__ == "__main__":
    main()
