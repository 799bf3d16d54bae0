#!/usr/bin/env python3
"""Self-check of the stand-in package server's hold: the body stops where the query says and goes on only
when the control path releases it."""

import json
import os
import socket
import threading
import time
import unittest
import urllib.error
import urllib.request

from server_test_case import ServerTestCase

CONTENT = bytes(range(256)) * 40


class PackageServerHoldTest(ServerTestCase):
    @classmethod
    def setUpClass(cls):
        cls.make_folder()
        os.mkdir(os.path.join(cls.dir.name, "root"))
        with open(os.path.join(cls.dir.name, "root", "map.zip"), "wb") as out:
            out.write(CONTENT)
        cls.start_server("package_server.py", ["--root", os.path.join(cls.dir.name, "root")])

    def control(self, method, target):
        request = urllib.request.Request("http://127.0.0.1:%d/_control/%s" % (self.port, target), method=method,
                                         data=b"" if method == "POST" else None)
        try:
            with urllib.request.urlopen(request, timeout=30) as reply:
                return reply.status, reply.read()
        except urllib.error.HTTPError as error:
            return error.code, error.read()

    def held(self):
        status, body = self.control("GET", "held")
        self.assertEqual(status, 200)
        return json.loads(body)

    def wait_for(self, condition):
        deadline = time.monotonic() + 30
        while not condition():
            self.assertLess(time.monotonic(), deadline, "the condition never came true")
            time.sleep(0.02)

    def test_the_body_waits_at_the_hold_until_released(self):
        connection = socket.create_connection(("127.0.0.1", self.port), timeout=30)
        connection.sendall(b"GET /map.zip?hold=1000 HTTP/1.1\r\nHost: x\r\n\r\n")
        received = bytearray()
        finished = threading.Event()

        def read():
            while True:
                piece = connection.recv(65536)
                if not piece:
                    break
                received.extend(piece)
            finished.set()

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        self.wait_for(lambda: self.held() == ["/map.zip"])
        # The server holds once it has sent the head; the reader may not have taken it yet.
        self.wait_for(lambda: b"\r\n\r\n" in bytes(received))
        head, _, body = bytes(received).partition(b"\r\n\r\n")
        self.assertIn(b"Content-Length: %d" % len(CONTENT), head)
        self.wait_for(lambda: len(bytes(received).partition(b"\r\n\r\n")[2]) == 1000)
        self.assertFalse(finished.is_set())

        # Only a hold that waits can be released, and only by its path.
        self.assertEqual(self.control("POST", "release?path=/other.zip")[0], 409)
        self.assertEqual(self.held(), ["/map.zip"])
        self.assertEqual(self.control("POST", "release"), (400, b"release names no path\n"))
        self.assertEqual(self.control("POST", "release?path=/map.zip"), (200, b"1\n"))
        self.assertTrue(finished.wait(30))
        reader.join(30)
        connection.close()
        self.assertEqual(bytes(received).partition(b"\r\n\r\n")[2], CONTENT)
        self.assertEqual(self.held(), [])
        self.assertEqual(self.control("POST", "release?path=/map.zip")[0], 409)

    def test_the_control_path_takes_only_its_own_requests_and_stays_out_of_the_log(self):
        for method, target, status in (("GET", "release?path=/map.zip", 405), ("POST", "held", 405),
                                       ("GET", "unknown", 404)):
            with self.subTest(method=method, target=target):
                self.assertEqual(self.control(method, target)[0], status)
        self.control("GET", "held")
        targets = []
        if os.path.exists(self.log):
            with open(self.log, encoding="utf-8") as log:
                targets = [json.loads(line)["target"] for line in log if line.strip()]
        self.assertFalse([t for t in targets if t.startswith("/_control/")], targets)


if __name__ == "__main__":
    unittest.main()
