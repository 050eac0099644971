"""WebKit's own account of a page's memory, read through its remote inspector (bench only).

A launch with WEBKIT_INSPECTOR_HTTP_SERVER=HOST:PORT in its environment (read by WebKit; the
program itself reads no such variable) serves each inspectable page at
ws://HOST:PORT/socket/1/N/WebPage. This speaks just enough of the WebSocket protocol (text frames,
masked from the client) and of the inspector protocol (commands to the page's target through the
Target domain) to ask for a garbage collection and for the Memory domain's categories: the
JavaScript heap, JIT code, images, layers, "page" (WebKit's own allocator: the DOM, style, layout)
and "other" (the C library's malloc and the rest of the process)."""
import base64
import json
import os
import socket
import struct
import time


class _Socket:
    def __init__(self, host, port, path, timeout=10):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise OSError("the inspector closed the connection during the handshake")
            head += chunk
        status = head.split(b"\r\n", 1)[0]
        if b" 101 " not in status:
            raise OSError(f"the inspector refused the connection: {status!r}")
        self.buffer = head.split(b"\r\n\r\n", 1)[1]

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise OSError("the inspector closed the connection")
            self.buffer += chunk
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def send(self, text):
        data = text.encode()
        mask = os.urandom(4)
        n = len(data)
        header = bytes([0x81]) + (bytes([0x80 | n]) if n < 126 else
                                  bytes([0x80 | 126]) + struct.pack(">H", n) if n < 65536 else
                                  bytes([0x80 | 127]) + struct.pack(">Q", n))
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def receive(self):
        """The next whole text message (fragments joined; control frames skipped)."""
        parts = []
        while True:
            b0, b1 = self._read(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            mask = self._read(4) if b1 & 0x80 else None
            payload = self._read(n)
            if mask:
                payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
            opcode = b0 & 0x0F
            if opcode == 0x8:
                raise OSError("the inspector closed the connection")
            if opcode in (0x1, 0x0):
                parts.append(payload)
                if b0 & 0x80:
                    return b"".join(parts).decode()

    def close(self):
        self.sock.close()


class Page:
    """One page's inspector: `command` sends to the page's target and answers its result."""

    def __init__(self, address, number, timeout=10):
        host, port = address.rsplit(":", 1)
        self.ws = _Socket(host, int(port), f"/socket/1/{number}/WebPage", timeout)
        self.next_id = 0
        self.events = []
        self.target = None
        deadline = time.monotonic() + timeout
        while self.target is None and time.monotonic() < deadline:
            message = json.loads(self.ws.receive())
            if message.get("method") == "Target.targetCreated":
                info = message["params"]["targetInfo"]
                if info.get("type") == "page":
                    self.target = info["targetId"]
        if self.target is None:
            raise OSError("the inspector named no page target")

    def command(self, method, params=None, timeout=30):
        self.next_id += 1
        inner = json.dumps({"id": self.next_id, "method": method, "params": params or {}})
        self.ws.send(json.dumps({"id": self.next_id, "method": "Target.sendMessageToTarget",
                                 "params": {"targetId": self.target, "message": inner}}))
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            message = json.loads(self.ws.receive())
            if message.get("method") != "Target.dispatchMessageFromTarget":
                continue
            reply = json.loads(message["params"]["message"])
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise OSError(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)
        raise TimeoutError(f"{method}: no answer")

    def event(self, method, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for i, e in enumerate(self.events):
                if e["method"] == method:
                    return self.events.pop(i)
            message = json.loads(self.ws.receive())
            if message.get("method") == "Target.dispatchMessageFromTarget":
                inner = json.loads(message["params"]["message"])
                if "method" in inner:
                    self.events.append(inner)
        raise TimeoutError(f"no {method} event")

    def evaluate(self, expression):
        """The value of `expression` in the page (JSON-able)."""
        return self.command("Runtime.evaluate", {"expression": expression, "returnByValue": True})["result"].get("value")

    def close(self):
        self.ws.close()


def memory_categories(page, collect=False):
    """{category: MiB} of the page's web process as WebKit counts it, after a full garbage
    collection when `collect`."""
    if collect:
        page.command("Heap.enable")
        page.command("Heap.gc")
        page.event("Heap.garbageCollected", timeout=10)
        page.command("Heap.disable")
        time.sleep(0.5)
    page.command("Memory.enable")
    page.command("Memory.startTracking")
    update = page.event("Memory.trackingUpdate", timeout=10)["params"]["event"]
    page.command("Memory.stopTracking")
    page.command("Memory.disable")
    return {c["type"]: c["size"] / 2**20 for c in update["categories"]}
