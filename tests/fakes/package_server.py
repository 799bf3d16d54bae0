#!/usr/bin/env python3
"""Stand-in for the package download server (and, with --proxy, for an HTTP proxy).

Server mode serves the files below --root over HTTP/1.1 and honours "Range: bytes=N-" (206 with
Content-Range; 200 without a range). The query of the request target tells it how to misbehave, so one
server covers every case of a test:

  status=N        answer with that status code and a short body (404, 500, 301, 416 ...)
  full=1          ignore the range: 200 with the whole file
  corrupt=1       flip one byte of the body
  cut=N           close the connection after N body bytes (abruptly: a reset when reset=1)
  cutTimes=K      ... only for the first K requests of this path (default: every request)
  stall=S         wait S seconds (fractions allowed) after the header block before the body
  hold=N          stop after N body bytes until the hold is released through the control path (below)
  garbage=1       answer with a line that is no HTTP status line
  chunk=N         send the body in pieces of N bytes (default 65536)
  endlessHead=1   after the status line, send header lines without end (until the peer goes)
  extra=N         send N more bytes after the file (N=-1: without end, until the peer goes)

The control path is the test's, not the peer's: its requests are not logged, and anything else below it
is refused.
  GET  /_control/held                 200 with a JSON list of the paths whose bodies wait at a hold now
                                      (one entry per waiting request, in the order they reached it)
  POST /_control/release?path=/P      releases every request of path P waiting at its hold: 200 with the
                                      number released; 409 when none waits there, 400 without a path
                                      (a release never reaches a hold that comes later)

Proxy mode forwards plain requests (absolute-form targets) to the host and port they name, and opens a
tunnel for CONNECT after checking "Proxy-Authorization: Basic" against --user/--password (407 when it
does not match). A plain request with credentials configured is checked the same way.

Both modes bind 127.0.0.1 on a free port (or --port), print the port on the first line of standard
output, and, with --log FILE, append one JSON object per request: method, target, version, headers (in
order, as [name, value] pairs) and the raw request head.
"""

import argparse
import base64
import json
import os
import socket
import socketserver
import sys
import threading
import time
import urllib.parse

ARGS = None
LOG_LOCK = threading.Lock()
COUNT_LOCK = threading.Lock()
REQUEST_COUNTS = {}
CONTROL_PATH = "/_control/"
# The requests waiting at their hold: [path, event] in the order they reached it.
HOLD_LOCK = threading.Lock()
HELD = []


def log_request(method, target, version, headers, raw):
    if not ARGS.log:
        return
    entry = {"method": method, "target": target, "version": version, "headers": headers,
             "raw": raw.decode("latin-1")}
    with LOG_LOCK:
        with open(ARGS.log, "a", encoding="utf-8") as out:
            out.write(json.dumps(entry) + "\n")


def read_head(conn):
    """Reads up to the blank line; returns (head bytes, bytes after it) or (None, b'')."""
    data = b""
    while b"\r\n\r\n" not in data:
        piece = conn.recv(65536)
        if not piece:
            return None, b""
        data += piece
        if len(data) > 1 << 20:
            return None, b""
    end = data.index(b"\r\n\r\n") + 4
    return data[:end], data[end:]


def parse_head(head):
    lines = head.decode("latin-1").split("\r\n")
    parts = lines[0].split(" ")
    method, target, version = (parts + ["", "", ""])[:3]
    headers = []
    for line in lines[1:]:
        if not line:
            continue
        name, _, value = line.partition(":")
        headers.append([name.strip(), value.strip()])
    return method, target, version, headers


def header(headers, name):
    for key, value in headers:
        if key.lower() == name.lower():
            return value
    return None


def send_simple(conn, code, reason, body=b"", extra=""):
    conn.sendall(("HTTP/1.1 %d %s\r\nContent-Length: %d\r\nConnection: close\r\n%s\r\n"
                  % (code, reason, len(body), extra)).encode("latin-1") + body)


def serve_file(conn, target, headers):
    url = urllib.parse.urlsplit(target)
    path = urllib.parse.unquote(url.path)
    query = dict(urllib.parse.parse_qsl(url.query))
    with COUNT_LOCK:
        REQUEST_COUNTS[path] = REQUEST_COUNTS.get(path, 0) + 1
        count = REQUEST_COUNTS[path]

    if query.get("garbage"):
        conn.sendall(b"SPDY/9 what is this\r\n\r\n")
        return
    if "status" in query:
        code = int(query["status"])
        send_simple(conn, code, "Forced", b"forced status\n",
                    "Location: http://127.0.0.1/elsewhere\r\n" if code in (301, 302) else "")
        return

    local = os.path.realpath(os.path.join(ARGS.root, path.lstrip("/")))
    root = os.path.realpath(ARGS.root)
    if not local.startswith(root + os.sep) or not os.path.isfile(local):
        send_simple(conn, 404, "Not Found", b"not found\n")
        return
    size = os.path.getsize(local)

    start = 0
    ranged = header(headers, "Range")
    if ranged and ranged.startswith("bytes=") and not query.get("full"):
        first = ranged[len("bytes="):].split("-")[0]
        start = int(first) if first.isdigit() else 0
        if start > size:
            send_simple(conn, 416, "Range Not Satisfiable", b"", "Content-Range: bytes */%d\r\n" % size)
            return
        status = "206 Partial Content"
        extra = "Content-Range: bytes %d-%d/%d\r\n" % (start, max(size - 1, start), size)
    else:
        status = "200 OK"
        extra = ""
    length = size - start
    if query.get("endlessHead"):
        line = b"X-Filler: " + b"f" * 1000 + b"\r\n"
        try:
            conn.sendall(("HTTP/1.1 %s\r\n" % status).encode("latin-1"))
            while True:
                conn.sendall(line * 64)
        except OSError:
            return
    conn.sendall(("HTTP/1.1 %s\r\nContent-Type: application/zip\r\nContent-Length: %d\r\n%s"
                  "Connection: close\r\n\r\n" % (status, length, extra)).encode("latin-1"))
    if "stall" in query:
        time.sleep(float(query["stall"]))

    cut = int(query["cut"]) if "cut" in query else None
    hold = int(query["hold"]) if "hold" in query else None
    if cut is not None and "cutTimes" in query and count > int(query["cutTimes"]):
        cut = None
    piece_size = int(query.get("chunk", "65536"))
    sent = 0
    corrupted = not query.get("corrupt")
    with open(local, "rb") as source:
        source.seek(start)
        while True:
            if hold is not None and sent >= hold:
                wait_at_hold(path)
                hold = None
            want = piece_size
            if cut is not None:
                want = min(want, cut - sent)
                if want <= 0:
                    break
            if hold is not None:
                want = min(want, hold - sent)
            piece = source.read(want)
            if not piece:
                break
            if not corrupted:
                piece = bytes([piece[0] ^ 0xFF]) + piece[1:]
                corrupted = True
            try:
                conn.sendall(piece)
            except OSError:
                return
            sent += len(piece)
    if "extra" in query:
        more = int(query["extra"])
        filler = b"z" * 65536
        try:
            while more != 0:
                piece = filler if more < 0 else filler[:min(more, len(filler))]
                conn.sendall(piece)
                if more > 0:
                    more -= len(piece)
        except OSError:
            return
    if cut is not None and query.get("reset"):
        # An abortive close: the peer sees the connection reset instead of a clean end.
        conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")


def wait_at_hold(path):
    """Waits until the control path releases this request's hold."""
    entry = [path, threading.Event()]
    with HOLD_LOCK:
        HELD.append(entry)
    entry[1].wait()


def control(conn, method, target):
    url = urllib.parse.urlsplit(target)
    action = url.path[len(CONTROL_PATH):]
    query = dict(urllib.parse.parse_qsl(url.query))
    if action == "held" and method == "GET":
        with HOLD_LOCK:
            body = json.dumps([path for path, _ in HELD]).encode("utf-8")
        send_simple(conn, 200, "OK", body, "Content-Type: application/json\r\n")
    elif action == "release" and method == "POST":
        if not query.get("path"):
            send_simple(conn, 400, "Bad Request", b"release names no path\n")
            return
        with HOLD_LOCK:
            released = [entry for entry in HELD if entry[0] == query["path"]]
            HELD[:] = [entry for entry in HELD if entry[0] != query["path"]]
        for _, event in released:
            event.set()
        if not released:
            send_simple(conn, 409, "Conflict", b"nothing waits at a hold of that path\n")
            return
        send_simple(conn, 200, "OK", b"%d\n" % len(released))
    elif action in ("held", "release"):
        send_simple(conn, 405, "Method Not Allowed")
    else:
        send_simple(conn, 404, "Not Found", b"no such control\n")


def authorized(headers):
    if ARGS.user is None:
        return True
    expected = base64.b64encode(("%s:%s" % (ARGS.user, ARGS.password or "")).encode("utf-8")).decode()
    return header(headers, "Proxy-Authorization") == "Basic " + expected


def pipe(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    finally:
        try:
            target.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def split_authority(authority, default_port):
    host, _, port = authority.rpartition(":")
    if not host:
        return authority, default_port
    return host, int(port)


def proxy(conn, method, target, head, rest, headers):
    if not authorized(headers):
        send_simple(conn, 407, "Proxy Authentication Required", b"", "Proxy-Authenticate: Basic realm=\"p\"\r\n")
        return
    if method == "CONNECT":
        host, port = split_authority(target, 443)
        try:
            upstream = socket.create_connection((host, port))
        except OSError:
            send_simple(conn, 502, "Bad Gateway")
            return
        conn.sendall(b"HTTP/1.0 200 Connection established\r\nProxy-Agent: fake\r\n\r\n")
    else:
        url = urllib.parse.urlsplit(target)
        if url.scheme != "http":
            send_simple(conn, 400, "Bad Request")
            return
        host, port = split_authority(url.netloc, 80)
        try:
            upstream = socket.create_connection((host, port))
        except OSError:
            send_simple(conn, 502, "Bad Gateway")
            return
        upstream.sendall(head + rest)
    back = threading.Thread(target=pipe, args=(upstream, conn), daemon=True)
    back.start()
    pipe(conn, upstream)
    back.join()
    upstream.close()


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        conn = self.request
        head, rest = read_head(conn)
        if head is None:
            return
        method, target, version, headers = parse_head(head)
        if not ARGS.proxy and target.startswith(CONTROL_PATH):
            control(self.request, method, target)
            return
        log_request(method, target, version, headers, head)
        if ARGS.proxy:
            proxy(conn, method, target, head, rest, headers)
        elif method == "GET":
            serve_file(conn, target, headers)
        else:
            send_simple(conn, 405, "Method Not Allowed")


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=".", help="folder whose files are served")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--log", help="append one JSON line per request to this file")
    parser.add_argument("--proxy", action="store_true", help="act as an HTTP proxy")
    parser.add_argument("--user", help="proxy user that Basic authentication must name")
    parser.add_argument("--password", help="proxy password")
    ARGS = parser.parse_args()
    server = Server(("127.0.0.1", ARGS.port), Handler)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
