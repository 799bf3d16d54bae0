#!/usr/bin/env python3
"""Stand-in for the report upload target: an HTTP/1.1 server that takes files by PUT.

Every PUT is stored in --root under the last segment of its path, percent-decoded (so the name the
uploader composed is what the test sees), and one JSON object per request is appended to --log:
method, target (raw, as sent), the decoded name, the number of body bytes and the status answered.
HEAD and GET (the uploader's probe of the address) are answered 200 with an empty body.

Misbehaviour, chosen on the command line:

  --status N        answer every PUT with status N and store nothing
  --fail-name TEXT  answer a PUT whose decoded name contains TEXT with --fail-status (store nothing)
  --fail-status N   status used by --fail-name (default 500)
  --probe-status N  answer HEAD and GET with status N instead of 200

The server binds 127.0.0.1 on a free port (or --port) and prints the port on the first line of standard
output.
"""

import argparse
import http.server
import json
import os
import sys
import threading
import urllib.parse

ARGS = None
LOG_LOCK = threading.Lock()


def log_request(entry):
    if not ARGS.log:
        return
    with LOG_LOCK:
        with open(ARGS.log, "a", encoding="utf-8") as out:
            out.write(json.dumps(entry) + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # keep standard error quiet
        pass

    def answer(self, status, body=b""):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body and self.command != "HEAD":
            self.wfile.write(body)

    def probe(self):
        status = ARGS.probe_status
        log_request({"method": self.command, "target": self.path, "name": "", "size": 0, "status": status})
        self.answer(status)

    do_HEAD = probe
    do_GET = probe

    def read_body(self):
        length = self.headers.get("Content-Length")
        if length is not None:
            remaining = int(length)
            data = bytearray()
            while remaining > 0:
                piece = self.rfile.read(min(remaining, 1 << 16))
                if not piece:
                    break
                data += piece
                remaining -= len(piece)
            return bytes(data)
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = bytearray()
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    self.rfile.readline()
                    return bytes(data)
                data += self.rfile.read(size)
                self.rfile.readline()
        return b""

    def do_PUT(self):
        body = self.read_body()
        raw_name = self.path.split("?", 1)[0].rsplit("/", 1)[-1]
        name = urllib.parse.unquote(raw_name)
        status = 201
        if ARGS.status:
            status = ARGS.status
        elif ARGS.fail_name and ARGS.fail_name in name:
            status = ARGS.fail_status
        # A name that could leave the folder is refused, as a real server would.
        if status < 300 and (not name or name in (".", "..") or "/" in name or "\\" in name or "\0" in name):
            status = 400
        if status < 300:
            with open(os.path.join(ARGS.root, name), "wb") as out:
                out.write(body)
        log_request({"method": "PUT", "target": self.path, "name": name, "size": len(body), "status": status})
        self.answer(status, b"stored\n" if status < 300 else b"refused\n")


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", required=True, help="folder that receives the uploaded files")
    parser.add_argument("--log", help="file to append one JSON object per request to")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--status", type=int, default=0)
    parser.add_argument("--fail-name", default="")
    parser.add_argument("--fail-status", type=int, default=500)
    parser.add_argument("--probe-status", type=int, default=200)
    ARGS = parser.parse_args()
    os.makedirs(ARGS.root, exist_ok=True)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", ARGS.port), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
