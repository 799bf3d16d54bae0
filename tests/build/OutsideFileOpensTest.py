#!/usr/bin/env python3
"""The back end's check of opens by name on small planted trees: it must fail on each open by name outside
its allowed calls and pass the rest, or the ctest that runs it on the real tree proves nothing."""

import sys
import unittest

import PlantedTree

sys.path.insert(0, PlantedTree.CHECKS)
import OutsideFileOpens  # noqa: E402

# Every allowed call stands in its file, so that only what a case plants is judged.
ALLOWED = {}
for path, text, _ in OutsideFileOpens.ALLOWED:
    if not any(pattern.search(text) for _, pattern in OutsideFileOpens.PATTERNS):
        text = "const int d = ::open(path, %s);" % text  # the flags of a call, not the call
    ALLOWED[path] = ALLOWED.get(path, "") + text + "\n"

# (what, files of the tree besides the allowed calls, texts the report must name; none: the tree passes)
CASES = [
    ("only the allowed calls", {}, []),
    ("the system's open", {"cli/data/A.cpp": "void f() {\n    const int d = ::open(path, O_RDONLY);\n}"},
     ["cli/data/A.cpp:2: open of a file by name"]),
    ("open without its colons", {"cli/data/A.cpp": "if (open(path, O_RDONLY) < 0) {}"}, ["open of a file"]),
    ("openat", {"platform/A.cpp": "int d = openat(folder, name, O_RDONLY);"}, ["openat of a file"]),
    ("stdio", {"cli/core/A.cpp": "FILE* f = std::fopen(name, \"rb\");"}, ["fopen of a file"]),
    ("a stream", {"cli/core/A.cpp": "std::ofstream out(path);"}, ["stream of a file"]),
    ("a segment", {"platform/A.cpp": "int d = shm_open(name, O_RDWR, 0600);"}, ["shm_open of a file"]),
    ("minizip's own opener", {"cli/install/A.cpp": "unzFile z = unzOpen64(path);"}, ["minizip of a file"]),
    ("tinyxml2's load", {"cli/data/A.cpp": "document.LoadFile(path.c_str());"}, ["tinyxml2 of a file"]),
    ("an allowed text in another file",
     {"cli/data/A.cpp": "document.LoadFile(file.c_str());"}, ["cli/data/A.cpp:1: tinyxml2"]),
    ("what is no open by name", {"cli/data/A.cpp": "\n".join([
        "bool open(const std::string& native);",
        "channel.open();",
        "reader->open(name);",
        "// std::ifstream in(path); in a comment",
    ])}, []),
    ("an allowed call that has gone", {"platform/Mounts.cpp": "void nothing();"},
     ["ALLOWED entry matches nothing any more (platform/Mounts.cpp", "remove it"]),
]


def run_check(files):
    return PlantedTree.run_check("OutsideFileOpens.py", {**ALLOWED, **files})


class OutsideFileOpensTest(unittest.TestCase):
    def test_each_planted_tree(self):
        PlantedTree.assert_cases(self, CASES, run_check)


if __name__ == "__main__":
    unittest.main()
