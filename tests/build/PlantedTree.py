"""What the tests of the source-tree checks share: a check run on a small tree planted for the case."""

import os
import subprocess
import sys
import tempfile

CHECKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake")


def run_check(script, files):
    """Plants `files` ({path: text}) in a new tree and runs cmake/`script` on it: (exit code, report)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as out:
                out.write(text + "\n")
        done = subprocess.run([sys.executable, os.path.join(CHECKS, script), root], capture_output=True, text=True)
        return done.returncode, done.stdout


def assert_cases(test, cases, run):
    """Each case (what, files, texts the report must name; none: the tree passes) run by `run(files)`."""
    for what, files, expected in cases:
        with test.subTest(what):
            code, report = run(files)
            test.assertEqual(code, 1 if expected else 0, report)
            for text in expected:
                test.assertIn(text, report)
