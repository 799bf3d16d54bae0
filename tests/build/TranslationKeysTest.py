#!/usr/bin/env python3
"""The text-key check on small planted trees: a key missing from the translation file and a number that
two texts share must each fail it, a key used in two places must not, and --free must name a number no
key has."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "TranslationKeys.py")


def translation_file(sources):
    messages = "".join("<message><source>%s</source></message>" % s for s in sources)
    return '<?xml version="1.0"?><TS><context><name>C</name>%s</context></TS>' % messages


def run_check(files, sources, *options):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text + "\n")
        ts = os.path.join(root, "en.ts")
        with open(ts, "w", encoding="utf-8") as out:
            out.write(translation_file(sources))
        args = [*options, root] if options else [root, ts]
        done = subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)
        return done.returncode, done.stdout


class TranslationKeysTest(unittest.TestCase):
    def test_cases(self):
        # (what, files, the translation file's texts, texts the report must name; none: the tree passes)
        cases = [
            ("every key translated", {"gui/A.cpp": 'tr("101||Open")'}, ["101||Open"], []),
            ("one key in two places", {"gui/A.cpp": 'tr("101||Open")', "gui/B.ui": "<string>101||Open</string>"},
             ["101||Open", "101||Open"], []),
            ("a key lupdate did not see", {"gui/A.cpp": 'f("102||Close")'}, ["101||Open"],
             ['"102" is not in the translation file']),
            ("one number, two texts", {"gui/A.cpp": 'tr("101||Open")\ntr("101||Shut")'},
             ["101||Open", "101||Shut"], ["101 is the number of 2 texts"]),
        ]
        for what, files, sources, expected in cases:
            with self.subTest(what):
                code, report = run_check(files, sources)
                self.assertEqual(code, 1 if expected else 0, report)
                for text in expected:
                    self.assertIn(text, report)

    def test_free_number_is_above_every_key(self):
        code, report = run_check({"gui/A.cpp": 'tr("1899||Open")', "gui/B.ui": "<string>1905||Shut</string>"}, [],
                                 "--free")
        self.assertEqual((code, report.strip()), (0, "1906"))


if __name__ == "__main__":
    unittest.main()
