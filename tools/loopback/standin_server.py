"""What every loopback stand-in shares: a throwaway TLS certificate for 127.0.0.1 (made with
openssl in a temporary folder, removed on exit) and the serving loop. `serve(handler, name)` listens
on a free port, prints {"port": <port>, "ca": "<certificate path>"} on stdout, and serves until its
stdin closes (or SIGTERM)."""
import json
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
from http.server import ThreadingHTTPServer


def make_certificate(folder):
    """Writes cert.pem and key.pem (valid one day, for IP 127.0.0.1 and localhost) into `folder`."""
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "1",
         "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"],
        check=True, capture_output=True)
    return cert, key


class Server(ThreadingHTTPServer):
    daemon_threads = True


def serve(handler, name, on_stop=None):
    """Serves `handler` over TLS until stdin closes; `on_stop` runs first then (to release held answers)."""
    folder = tempfile.mkdtemp(prefix=f"yx-{name}-")
    try:
        cert, key = make_certificate(folder)
        server = Server(("127.0.0.1", 0), handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        print(json.dumps({"port": server.server_address[1], "ca": cert}), flush=True)
        sys.stdin.read()  # until the parent closes our stdin
        if on_stop:
            on_stop()
        server.shutdown()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
