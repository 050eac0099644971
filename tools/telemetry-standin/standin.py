#!/usr/bin/env python3
"""A loopback HTTPS stand-in for the telemetry service: records every batch it receives.

Serves on 127.0.0.1 at a free port with a throwaway self-signed certificate (made with openssl in
a temporary folder, removed on exit). Prints one JSON line on stdout once it listens:
    {"port": <port>, "ca": "<path of the certificate to trust>"}

    POST /v1/events          records the JSON body (and its content type); answers the next queued
                             status, 204 when none is queued
    POST /control/statuses   {"statuses": [500, ...]}: answers for the next requests, in order
    POST /control/delay      {"ms": n}: holds each later events answer that long (time-out tests)
    GET  /control/received   the recorded requests, oldest first: [{"contentType", "body"}]
    POST /control/reset      forgets the recorded requests, queued statuses and delay

Ends when stdin closes or on SIGTERM.
"""
import json
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "loopback"))
from standin_server import serve  # noqa: E402


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.received = []
        self.statuses = []
        self.delay_ms = 0


STATE = State()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _body(self):
        length = int(self.headers.get("content-length") or 0)
        return self.rfile.read(length) if length else b""

    def _answer(self, status, payload=None):
        data = b"" if payload is None else json.dumps(payload).encode()
        self.send_response(status)
        self.send_header("content-length", str(len(data)))
        if data:
            self.send_header("content-type", "application/json")
        self.end_headers()
        if data:
            self.wfile.write(data)

    def do_GET(self):
        if self.path == "/control/received":
            with STATE.lock:
                self._answer(200, list(STATE.received))
        else:
            self._answer(404)

    def do_POST(self):
        raw = self._body()
        if self.path == "/v1/events":
            try:
                body = json.loads(raw)
            except ValueError:
                body = None
            with STATE.lock:
                STATE.received.append({"contentType": self.headers.get("content-type"), "body": body})
                status = STATE.statuses.pop(0) if STATE.statuses else 204
                delay = STATE.delay_ms
            if delay:
                time.sleep(delay / 1000)
            self._answer(status)
        elif self.path == "/control/statuses":
            with STATE.lock:
                STATE.statuses = list(json.loads(raw)["statuses"])
            self._answer(204)
        elif self.path == "/control/delay":
            with STATE.lock:
                STATE.delay_ms = int(json.loads(raw)["ms"])
            self._answer(204)
        elif self.path == "/control/reset":
            with STATE.lock:
                STATE.received.clear()
                STATE.statuses.clear()
                STATE.delay_ms = 0
            self._answer(204)
        else:
            self._answer(404)


def main():
    serve(Handler, "telemetry")


if __name__ == "__main__":
    main()
