#!/usr/bin/env python3
"""A new view in a folder already built links at the next build, with no step of the developer's between:
a small project planted with the GUI's own CMake modules (two libraries of a folder each, made as gui/ makes
its libraries, and a program that uses them) is built; then a view with Q_OBJECT and a form of its own is
added to each library and the program made to use them, and the next build must link. With Ninja and with
Makefiles."""

import os
import shutil
import subprocess
import tempfile
import unittest

CMAKE_MODULES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake")

# Two libraries as gui/ makes them, one compiled file by file (a developer's build), one in unity batches
# of two (CI's build). The batched one has two sources: its one batch is full, so the new view's source
# starts a batch of its own and no batch the build already compiled changes.
PROJECT = {
    "CMakeLists.txt": "cmake_minimum_required(VERSION 3.25)\nproject(planted CXX)\n"
                      "set(CMAKE_CXX_STANDARD 17)\n"
                      "set(LORIX_GUI_WITHOUT_WIDGETS ON)\n"
                      f"include({CMAKE_MODULES}/LorixUnityBuild.cmake)\n"
                      f"include({CMAKE_MODULES}/LorixGui.cmake)\n"
                      "lorix_gui_library(alone ${CMAKE_CURRENT_SOURCE_DIR}/alone LINKS Qt6::Widgets)\n"
                      "set_target_properties(alone PROPERTIES UNITY_BUILD OFF)\n"
                      "lorix_gui_library(batched ${CMAKE_CURRENT_SOURCE_DIR}/batched LINKS Qt6::Widgets)\n"
                      "add_executable(app main.cpp)\n"
                      "target_link_libraries(app PRIVATE alone batched)\n",
    "alone/Panel.cpp": "int alonePanelWidth() { return 724; }",
    "batched/Frame.cpp": "int frameWidth() { return 724; }",
    "batched/Panel.cpp": "int panelWidth() { return 724; }",
    "main.cpp": "int main() {}",
}


def new_view(name):
    """A view with Q_OBJECT and a form of its own, and a function that names its class."""
    return {
        f"{name}.h": f"#pragma once\n#include <QWidget>\nnamespace Ui {{ class {name}; }}\n"
                     f"class {name} : public QWidget {{\n    Q_OBJECT\npublic:\n    {name}();\n"
                     f"    ~{name}() override;\nQ_SIGNALS:\n    void chosen();\nprivate:\n    Ui::{name}* ui;\n}};",
        f"{name}.cpp": f'#include "{name}.h"\n#include "ui_{name}.h"\n'
                       f"{name}::{name}() : ui(new Ui::{name}) {{ ui->setupUi(this); }}\n"
                       f"{name}::~{name}() {{ delete ui; }}\n"
                       f"const char* {name[0].lower() + name[1:]}Class() {{ return {name}::staticMetaObject.className(); }}",
        f"{name}.ui": f'<?xml version="1.0" encoding="UTF-8"?>\n<ui version="4.0">\n <class>{name}</class>\n'
                      f' <widget class="QWidget" name="{name}">\n  <widget class="QLabel" name="title"/>\n'
                      " </widget>\n</ui>",
    }


# What a developer adds to the built tree: a view in each library, and the program's use of them.
NEW_FILES = {
    **{f"alone/{path}": text for path, text in new_view("AloneView").items()},
    **{f"batched/{path}": text for path, text in new_view("BatchedView").items()},
    "main.cpp": "#include <cstdio>\nconst char* aloneViewClass();\nconst char* batchedViewClass();\n"
                'int main() { std::printf("%s %s\\n", aloneViewClass(), batchedViewClass()); }',
}

GENERATORS = ["Ninja", "Unix Makefiles"]


def write(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text + "\n")


def run(*argv, **kwargs):
    return subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)


class NewViewBuildTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.work)

    def test_a_new_view_links_at_the_next_build(self):
        for generator in GENERATORS:
            with self.subTest(generator=generator):
                source = os.path.join(self.work, generator.replace(" ", "_"))
                build = os.path.join(source, "build")
                write(source, PROJECT)
                done = run("cmake", "-S", source, "-B", build, "-G", generator, "-DLORIX_UNITY=ON",
                           "-DLORIX_UNITY_BATCH_SIZE=2")
                self.assertEqual(done.returncode, 0, done.stdout)
                done = run("cmake", "--build", build, "--parallel", "2")
                self.assertEqual(done.returncode, 0, done.stdout)

                write(source, NEW_FILES)
                done = run("cmake", "--build", build, "--parallel", "2")
                self.assertEqual(done.returncode, 0, done.stdout)
                shown = run(os.path.join(build, "app"))
                self.assertEqual((shown.returncode, shown.stdout), (0, "AloneView BatchedView\n"))


if __name__ == "__main__":
    unittest.main()
