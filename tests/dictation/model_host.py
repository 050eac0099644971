#!/usr/bin/env python3
"""Loopback HTTPS stand-in for the speech-model host (Python 3 stdlib only).

Serves one model body under /<scenario>/resolve/main/<file>: the bytes of --file, or --size bytes
(byte i is (7*i + 3) % 251). Prints its port on the first line of stdout. Scenarios:
  ok          200, Content-Length, body in 16 KiB writes
  paced       as ok, pausing a quarter second after each MiB (a download that can be watched)
  queue       the next scenario of --sequence (comma-separated) at each request; the last repeats
  slow        as ok, after a pause of one second
  corrupt     as ok, one byte changed
  wronglength Content-Length one more than the body
  nolength    no Content-Length, body followed by 100 extra bytes (ends with the connection)
  short       no Content-Length, body without its last 100 bytes
  cut         Content-Length of the whole body, connection closed half way
  missing     404
  oddstatus   599 (a code without a standard reason phrase)
  redirect-N  302 to redirect-(N-1), redirect-0 serves ok
  held        no Content-Length, the first 16 KiB, then nothing more until the file --release-file
              exists (at most a minute); then the connection ends (the body stays short)
"""
import argparse, http.server, os, socketserver, ssl, sys, time

CHUNK = 16384


def body_bytes(size):
    return bytes((7 * i + 3) % 251 for i in range(size))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.0'

    def log_message(self, *args):
        pass

    def send_body(self, data, length):
        self.send_response(200)
        self.send_header('Content-Type', 'application/octet-stream')
        if length is not None:
            self.send_header('Content-Length', str(length))
        self.end_headers()
        for at in range(0, len(data), CHUNK):
            self.wfile.write(data[at:at + CHUNK])
        self.wfile.flush()

    def do_GET(self):
        parts = self.path.split('/')
        if len(parts) != 5 or parts[2:4] != ['resolve', 'main']:
            self.send_error(404)
            return
        scenario, body = parts[1], self.server.body
        if scenario == 'queue':
            queue = self.server.sequence
            scenario = queue.pop(0) if len(queue) > 1 else queue[0]
        if scenario.startswith('redirect-'):
            n = int(scenario[len('redirect-'):])
            target = 'ok' if n == 0 else 'redirect-%d' % (n - 1)
            if n == 0:
                return self.send_body(body, len(body))
            self.send_response(302)
            self.send_header('Location', '/%s/resolve/main/%s' % (target, parts[4]))
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        if scenario == 'ok':
            return self.send_body(body, len(body))
        if scenario == 'paced':
            self.send_response(200)
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            for at in range(0, len(body), CHUNK):
                self.wfile.write(body[at:at + CHUNK])
                if (at + CHUNK) % (1 << 20) == 0:
                    self.wfile.flush()
                    time.sleep(0.25)
            self.wfile.flush()
            return
        if scenario == 'slow':
            time.sleep(1.0)
            return self.send_body(body, len(body))
        if scenario == 'corrupt':
            broken = bytearray(body)
            broken[len(broken) // 3] ^= 0xFF
            return self.send_body(bytes(broken), len(body))
        if scenario == 'wronglength':
            return self.send_body(b'', len(body) + 1)
        if scenario == 'nolength':
            return self.send_body(body + b'x' * 100, None)
        if scenario == 'short':
            return self.send_body(body[:-100], None)
        if scenario == 'cut':
            self.send_response(200)
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body[:len(body) // 2])
            self.wfile.flush()
            self.connection.shutdown(2)
            return
        if scenario == 'held':
            self.send_response(200)
            self.end_headers()
            self.wfile.write(body[:CHUNK])
            self.wfile.flush()
            deadline = time.monotonic() + 60
            while not os.path.exists(self.server.release_file or '') and time.monotonic() < deadline:
                time.sleep(0.05)
            return
        if scenario == 'missing':
            return self.send_error(404)
        if scenario == 'oddstatus':
            self.send_response(599, 'Whatever')
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        self.send_error(404)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--cert', required=True)
    ap.add_argument('--key', required=True)
    body = ap.add_mutually_exclusive_group(required=True)
    body.add_argument('--size', type=int)
    body.add_argument('--file')
    ap.add_argument('--sequence', default='ok')
    ap.add_argument('--release-file')
    a = ap.parse_args()
    server = Server(('127.0.0.1', 0), Handler)
    if a.file:
        with open(a.file, 'rb') as f:
            server.body = f.read()
    else:
        server.body = body_bytes(a.size)
    server.sequence = a.sequence.split(',')
    server.release_file = a.release_file
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(a.cert, a.key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == '__main__':
    main()
