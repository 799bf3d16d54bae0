"""A self-check's stand-in server: started once for the test class in a temporary folder of its own (its
request log there), on the port it prints, and stopped with the class."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


class ServerTestCase(unittest.TestCase):
    @classmethod
    def make_folder(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.log = os.path.join(cls.dir.name, "requests.jsonl")

    @classmethod
    def start_server(cls, script, arguments):
        cls.server = subprocess.Popen([sys.executable, os.path.join(HERE, script), "--log", cls.log] + arguments,
                                      stdout=subprocess.PIPE, text=True)
        cls.port = int(cls.server.stdout.readline())

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(10)
        cls.server.stdout.close()
        cls.dir.cleanup()
