#!/usr/bin/env python3
"""Room server connections made by hand on 127.0.0.1, for what the real client never does.

  raw_peers.py upgrade PORT [ORIGIN]
      asks for a room's WebSocket (with that Origin, or none) and prints the HTTP status.
  raw_peers.py stall PORT CODE COUNT [--then-malformed]
      COUNT spectators of room CODE with small buffers that read nothing once they are in. It prints "stalled COUNT" once they are, and "closed COUNT, the last after S s"
      once the server has closed every one (seen in the socket's TCP state, without reading);
      with --then-malformed each sends a bad frame once the server's writes to it are stuck,
      so that the server ends it with a Close it cannot write. Gives up after LIMIT seconds
      (TEST_WAIT_SECONDS, else 60) and exits 1.
  raw_peers.py fetch PORT PATH COUNT
      COUNT GETs of PATH at once, each with small buffers and read nothing; prints
      each status line's code once all have one, and keeps them until the server closes them
      (or LIMIT seconds).
"""
import os
import socket
import struct
import sys
import time

LIMIT = int(os.environ.get("TEST_WAIT_SECONDS", "60"))
ESTABLISHED = 1


def frame(body_type, body):
    """A message of the rooms' wire in a masked binary WebSocket frame (mask 0: clear)."""
    message = b"BK\x01" + bytes([body_type]) + struct.pack("<H", len(body)) + body
    assert len(message) < 126
    return bytes([0x82, 0x80 | len(message)]) + b"\0\0\0\0" + message


def hello_watch():
    program = b"raw_peers"
    return frame(1, bytes([3, len(program)]) + program)


def join(code):
    return frame(3, code.encode() + b"\0\0")


def connect(port, small=False):
    """A connection to the server; `small`: the server's buffer for it as small as a peer can
    make it (a small segment size makes the kernel give the server a small send buffer)."""
    s = socket.socket()
    if small:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_MAXSEG, 536)
    s.settimeout(LIMIT)
    s.connect(("127.0.0.1", port))
    return s


def status_of(s):
    """The HTTP status of the response on `s`, its header read a byte at a time (nothing after)."""
    head = b""
    while not head.endswith(b"\r\n\r\n"):
        b = s.recv(1)
        if not b:
            break
        head += b
    line = head.split(b"\r\n", 1)[0].decode(errors="replace")
    parts = line.split()
    return parts[1] if len(parts) > 1 else "none"


def upgrade_request(port, origin=None):
    lines = ["GET /room HTTP/1.1", "Host: 127.0.0.1:%d" % port, "Upgrade: websocket",
             "Connection: Upgrade", "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==",
             "Sec-WebSocket-Version: 13"]
    if origin is not None:
        lines.append("Origin: " + origin)
    return ("\r\n".join(lines) + "\r\n\r\n").encode()


def state(s):
    return s.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 8)[0]


def server_send_queue(port, s):
    """Bytes the server holds unsent to `s` (its tx_queue in /proc/net/tcp), or None."""
    mine = s.getsockname()[1]
    with open("/proc/net/tcp") as f:
        for line in f.readlines()[1:]:
            fields = line.split()
            local, remote = fields[1].split(":")[1], fields[2].split(":")[1]
            if int(local, 16) == port and int(remote, 16) == mine:
                return int(fields[4].split(":")[0], 16)
    return None


def stuck(port, socks):
    """Every server write to `socks` waits: what it holds for each has stopped growing."""
    before = [server_send_queue(port, s) for s in socks]
    time.sleep(0.3)
    after = [server_send_queue(port, s) for s in socks]
    return all(b is not None and b == a and a > 10000 for b, a in zip(before, after))


def wait_closed(socks, started):
    end = time.monotonic() + LIMIT
    closed_at = {}
    while time.monotonic() < end:
        for i, s in enumerate(socks):
            if i not in closed_at and state(s) != ESTABLISHED:
                closed_at[i] = time.monotonic() - started
        if len(closed_at) == len(socks):
            print("closed %d, the last after %.1f s" % (len(socks), max(closed_at.values())),
                  flush=True)
            return 0
        time.sleep(0.05)
    print("closed %d of %d in %d s" % (len(closed_at), len(socks), LIMIT), flush=True)
    return 1


def stall(port, code, count, then_malformed):
    socks = []
    for _ in range(count):
        s = connect(port, small=True)
        s.sendall(upgrade_request(port))
        got = status_of(s)
        if got != "101":
            print("no WebSocket: %s" % got, flush=True)
            return 1
        s.sendall(hello_watch() + join(code))
        socks.append(s)
    started = time.monotonic()
    print("stalled %d" % count, flush=True)
    if then_malformed:
        end = time.monotonic() + LIMIT
        while not stuck(port, socks):
            if time.monotonic() > end:
                print("the server's writes never stuck", flush=True)
                return 1
        print("stuck %d" % count, flush=True)
        for s in socks:
            s.sendall(frame(5, b"\xff"))
        started = time.monotonic()
    return wait_closed(socks, started)


def fetch(port, path, count):
    socks = []
    for _ in range(count):
        s = connect(port, small=True)
        s.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % (path, port)).encode())
        socks.append(s)
    print(" ".join(status_of(s) for s in socks), flush=True)
    return wait_closed(socks, time.monotonic())


def main():
    what, port = sys.argv[1], int(sys.argv[2])
    if what == "upgrade":
        s = connect(port)
        s.sendall(upgrade_request(port, sys.argv[3] if len(sys.argv) > 3 else None))
        print(status_of(s))
        return 0
    if what == "stall":
        return stall(port, sys.argv[3], int(sys.argv[4]), "--then-malformed" in sys.argv)
    if what == "fetch":
        return fetch(port, sys.argv[3], int(sys.argv[4]))
    print("raw_peers.py: upgrade, stall or fetch", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
