#!/usr/bin/env python3
"""Which files scripts/check-includes compiles alone, on a small planted project built every way a
developer builds it: Makefiles or Ninja, in the ignored build/ or a build folder of another name inside
the tree, or outside it. Every build must give the selection CI's gives, or a one-line change costs a
newcomer the check of every file."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-includes")

# Two libraries in batches of two: a1+a2 and a3, b1+b2. Only a2 includes a.h, only b2 includes b.h, which
# b reads through a link in an include root of its own, as the project's libraries read their headers; a3
# includes a_user.h, which includes a.h.
PROJECT = {
    "CMakeLists.txt": "cmake_minimum_required(VERSION 3.25)\nproject(planted CXX)\n"
                      "add_library(a STATIC a1.cpp a2.cpp a3.cpp)\nadd_library(b STATIC b1.cpp b2.cpp)\n"
                      "file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/include/b)\n"
                      "file(CREATE_LINK ${CMAKE_SOURCE_DIR}/inc ${CMAKE_BINARY_DIR}/include/b/pub SYMBOLIC)\n"
                      "target_include_directories(b PRIVATE ${CMAKE_BINARY_DIR}/include/b)\n",
    ".gitignore": "/build/\n/build-*/\n",
    "a.h": "inline int fromA() { return 1; }",
    "inc/b.h": "inline int fromB() { return 2; }",
    "a1.cpp": "int a1() { return 1; }",
    "a2.cpp": '#include "a.h"\nint a2() { return fromA(); }',
    "a3.cpp": '#include "a_user.h"\nint a3() { return viaA(); }',
    "a_user.h": '#include "a.h"\ninline int viaA() { return fromA(); }',
    "b1.cpp": "int b1() { return 1; }",
    "b2.cpp": '#include "pub/b.h"\nint b2() { return fromB(); }',
}

# (build folder, inside the tree or not, generator)
BUILDS = [
    ("build", True, "Unix Makefiles"),
    ("build", True, "Ninja"),
    ("mybuild", True, "Ninja"),
    ("mybuild", True, "Unix Makefiles"),
    ("elsewhere", False, "Ninja"),
    ("elsewhere", False, "Unix Makefiles"),
]


def run(*argv, cwd=None):
    subprocess.run(argv, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def write(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text + "\n")


class CheckIncludesSelectionTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.root = os.path.join(self.work, "tree")
        write(self.root, PROJECT)
        os.makedirs(os.path.join(self.root, "scripts"))
        shutil.copy(SCRIPT, os.path.join(self.root, "scripts", "check-includes"))
        for args in (["init", "-q"], ["add", "-A"], ["-c", "user.name=t", "-c", "user.email=t@t", "commit", "-qm", "base"]):
            run("git", *args, cwd=self.root)
        head = subprocess.run(["git", "rev-parse", "HEAD"], cwd=self.root, check=True, stdout=subprocess.PIPE,
                              text=True).stdout.strip()
        write(self.root, {".ci/include-check-base": head})
        run("git", "add", "-A", cwd=self.root)
        run("git", "-c", "user.name=t", "-c", "user.email=t@t", "commit", "-qm", "the base", cwd=self.root)

    def tearDown(self):
        shutil.rmtree(self.work)

    def build(self, folder, inside, generator):
        build = os.path.join(self.root if inside else self.work, folder)
        shutil.rmtree(build, ignore_errors=True)
        run("cmake", "-S", self.root, "-B", build, "-G", generator, "-DCMAKE_UNITY_BUILD=ON",
            "-DCMAKE_UNITY_BUILD_BATCH_SIZE=2", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON")
        run("cmake", "--build", build)
        return build

    def selection(self, build):
        done = subprocess.run([sys.executable, os.path.join(self.root, "scripts", "check-includes"), build, "--list"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        return sorted(os.path.basename(line) for line in done.stdout.splitlines())

    def test_every_build_selects_what_a_change_reaches(self):
        # (what changed, the files compiled alone)
        changes = [
            ("nothing", {}, []),
            # a.h itself, and a_user.h, which includes it; a3.cpp is the first file of its batch.
            ("a header one batch includes", {"a.h": "inline int fromA() { return 10; }"},
             ["a.h", "a2.cpp", "a_user.h"]),
            ("a header read through an include root's link", {"inc/b.h": "inline int fromB() { return 20; }"},
             ["b.h", "b2.cpp"]),
            ("a header that includes an unchanged one",
             {"a_user.h": '#include "a.h"\ninline int viaA() { return fromA() + 1; }'}, ["a_user.h"]),
            ("a new file nothing includes", {"c.h": "int c();"}, []),
            ("the second file of a batch", {"b2.cpp": '#include "pub/b.h"\nint b2() { return fromB() + 1; }'}, ["b2.cpp"]),
            ("a CMake file", {"CMakeLists.txt": PROJECT["CMakeLists.txt"] + "# touched"},
             ["a.h", "a2.cpp", "a_user.h", "b.h", "b2.cpp"]),
        ]
        for folder, inside, generator in BUILDS:
            build = self.build(folder, inside, generator)
            for what, files, expected in changes:
                with self.subTest(build=f"{folder} ({generator}, {'inside' if inside else 'outside'})", change=what):
                    write(self.root, files)
                    self.assertEqual(self.selection(build), expected)
                    run("git", "checkout", "-q", "--", ".", cwd=self.root)
                    run("git", "clean", "-qfx", "-e", folder, cwd=self.root)
            shutil.rmtree(build)

    def test_a_header_that_lacks_an_include_fails_though_every_file_that_includes_it_compiles(self):
        # Each file that includes it brings <string> first, so the build and every file alone compile.
        write(self.root, {"e.h": "inline std::string fromE() { return {}; }",
                          "b1.cpp": "#include <string>\n#include \"e.h\"\nstd::string b1() { return fromE(); }"})
        build = self.build("build", True, "Ninja")
        env = dict(os.environ, LORIX_INCLUDE_CHECK_CXX="c++")
        done = subprocess.run([sys.executable, os.path.join(self.root, "scripts", "check-includes"), build, "--all"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertIn("e.h does not compile on its own", done.stdout)
        self.assertIn("1 failed", done.stdout)

    def test_a_build_folder_in_the_tree_does_not_stop_recording_a_base(self):
        build = self.build("mybuild", True, "Ninja")
        env = dict(os.environ, LORIX_INCLUDE_CHECK_CXX="c++")
        done = subprocess.run([sys.executable, os.path.join(self.root, "scripts", "check-includes"), build, "--record"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertIn("recorded as the base", done.stdout)


if __name__ == "__main__":
    unittest.main()
