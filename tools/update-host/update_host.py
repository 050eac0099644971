#!/usr/bin/env python3
"""Loopback HTTPS stand-in for the update feed (Python 3 stdlib and the openssl command).

Makes a throwaway certificate authority and a server certificate for 127.0.0.1 signed by it (and
a second authority that signed nothing here, for tests of an untrusted server), serves the files of
--root over TLS on 127.0.0.1 at a free port, and prints one JSON line once it listens:
    {"port": <port>, "ca": "<authority to trust>", "foreignCa": "<authority that signed nothing>"}

Paths:
    /status/<code>/...        answers <code> with an empty body
    /redirect-http/<path>     302 to http://127.0.0.1:<port>/<path> (a downgrade to plain http)
    /chunked/<path>           the file <root>/<path> in chunks, its length not stated
    /<path>                   the file <root>/<path>, or 404

Ends on SIGTERM or when stdin closes (when it was started with a pipe there); the certificates'
folder is removed then. --port starts it on a given port (a test that stops the host and starts it
again); --certs keeps the certificates in a folder of the caller's, made on the first start and
reused after.
"""
import argparse
import http.server
import json
import os
import shutil
import signal
import socketserver
import stat
import ssl
import subprocess
import sys
import tempfile
import threading


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


def make_authority(folder, name):
    key, cert = os.path.join(folder, name + ".key"), os.path.join(folder, name + ".pem")
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key,
            "-out", cert, "-days", "2", "-subj", "/CN=yoxel-test-" + name,
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    return key, cert


def make_certificates(folder):
    """ca.pem signs server.pem (for 127.0.0.1); foreign.pem is another authority."""
    ca_key, ca = make_authority(folder, "ca")
    _, foreign = make_authority(folder, "foreign")
    key, csr, cert = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(folder, "server.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", csr,
            "-subj", "/CN=127.0.0.1")
    openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-out", cert, "-days", "2",
            "-extfile", ext)
    return ca, foreign, cert, key


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        parts = path.strip("/").split("/")
        if parts[0] == "status" and len(parts) > 1 and parts[1].isdigit():
            return self.answer(int(parts[1]))
        if parts[0] == "redirect-http":
            target = "http://127.0.0.1:%d/%s" % (self.server.server_address[1], "/".join(parts[1:]))
            return self.answer(302, headers=[("Location", target)])
        chunked = parts[0] == "chunked"
        if chunked:
            parts = parts[1:]
        file = os.path.realpath(os.path.join(self.server.root, *parts))
        if not file.startswith(self.server.root + os.sep) or not os.path.isfile(file):
            return self.answer(404)
        self.send_response(200)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(os.path.getsize(file)))
        self.end_headers()
        with open(file, "rb") as f:
            if not chunked:
                return shutil.copyfileobj(f, self.wfile, 1 << 16)
            while True:
                piece = f.read(1 << 16)
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                if not piece:
                    break


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True  # a host started again on the port of a stopped one


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--port", type=int, default=0, help="the port to listen on (0: a free one)")
    ap.add_argument("--certs", help="a folder to keep the certificates in, reused when they are there")
    a = ap.parse_args()
    folder = a.certs or tempfile.mkdtemp(prefix="yx-update-host-")
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        names = [os.path.join(folder, n) for n in ("ca.pem", "foreign.pem", "server.pem", "server.key")]
        ca, foreign, cert, key = names if all(map(os.path.exists, names)) else make_certificates(folder)
        server = Server(("127.0.0.1", a.port), Handler)
        server.root = os.path.realpath(a.root)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        print(json.dumps({"port": server.server_address[1], "ca": ca, "foreignCa": foreign}), flush=True)
        if sys.stdin is not None and stat.S_ISFIFO(os.fstat(sys.stdin.fileno()).st_mode):
            sys.stdin.read()  # until the parent closes the pipe
        else:
            signal.pause()
    finally:
        if not a.certs:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
