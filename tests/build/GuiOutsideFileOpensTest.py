#!/usr/bin/env python3
"""The check of plain opens in the GUI on small planted trees: it must fail on each open by name outside
the named places and pass the rest, or the ctest that runs it on the real tree proves nothing."""

import sys
import unittest

import PlantedTree

sys.path.insert(0, PlantedTree.CHECKS)
import GuiOutsideFileOpens  # noqa: E402

# Every named place holds its open, so that only what a case plants is judged.
NAMED = {path: "" for path, _, _ in GuiOutsideFileOpens.ALLOWED}
SAMPLE = {
    "QFile by name": "QFile file(path);",
    "QFile name set": "file.setFileName(path);",
    "QSaveFile": "QSaveFile output(target);",
    "QTemporaryFile": "QTemporaryFile scratch(pattern);",
    "C++ file stream": "std::ifstream in(path);",
    "C stdio": "FILE* f = fopen(path, \"r\");",
    "open(2)": "const int d = ::open(name.constData(), O_RDONLY | O_CLOEXEC);",
    "picture by name": "QPixmap icon(path);",
    "load by name": "m_picture.load(QStringLiteral(\":/a.png\"));",
}
for path, kind, _ in GuiOutsideFileOpens.ALLOWED:
    NAMED[path] += SAMPLE[kind] + "\n"

# (what, files of the tree besides the named places, texts the report must name; none: the tree passes)
CASES = [
    ("only the named places", {}, []),
    ("a QFile by name in a controller", {"gui/controllers/x/A.cpp": "void f() {\n    QFile existing(native);\n}"},
     ["gui/controllers/x/A.cpp:2 opens a file by name (QFile by name)"]),
    ("a name set later", {"gui/controllers/x/A.cpp": "QFile f;\nf.setFileName(path);"},
     ["gui/controllers/x/A.cpp:2 opens a file by name (QFile name set)"]),
    ("a save file on the device", {"gui/controllers/x/A.cpp": "QSaveFile output(nativeTarget);"},
     ["(QSaveFile)"]),
    ("a stream", {"gui/core/A.cpp": "std::ifstream in(path, std::ios::binary);"}, ["(C++ file stream)"]),
    ("stdio", {"gui/core/A.cpp": "FILE* f = fopen(path, \"rb\");"}, ["(C stdio)"]),
    ("open(2) without its colons", {"gui/core/A.cpp": "int d = open(path, O_RDWR);"}, ["(open(2))"]),
    ("openat", {"gui/core/A.cpp": "int d = ::openat(folder, name, O_RDONLY);"}, ["(open(2))"]),
    ("a picture by its path", {"gui/views/features/csv/V.cpp": "icon = QPixmap(path);\nQImage image(file);"},
     ["V.cpp:1 opens a file by name (picture by name)", "V.cpp:2 opens a file by name (picture by name)"]),
    ("a picture loaded by path", {"gui/views/features/csv/V.cpp": "icon.load(path);"}, ["(load by name)"]),
    ("the same kind in a named file's neighbour",
     {"gui/core/SettingsXml2.cpp": "QFile file(path);"}, ["gui/core/SettingsXml2.cpp:1"]),
    ("another kind in a named file",
     {"gui/core/SettingsXml.cpp": NAMED["gui/core/SettingsXml.cpp"] + "QSaveFile out(path);"},
     ["gui/core/SettingsXml.cpp:2 opens a file by name (QSaveFile)"]),
    ("what is no open by name",
     {"gui/controllers/x/A.cpp": "\n".join([
         "QFile file;",
         "file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);",
         "QImage image(40, 25, QImage::Format_RGB32);",
         "QImageReader reader(&file);",
         "void open();",
         "LinkOpener::open(link);",
         "m_webView->load(request);",
         "QPixmap shown = picture ? *picture : QPixmap();",
         "// QFile file(path); in a comment",
         "/* std::ifstream in(path); */",
         "log(\"QFile file(path)\");",
     ])}, []),
    ("a named place without its open", {"gui/core/SettingsXml.cpp": "void nothing();"},
     ["gui/core/SettingsXml.cpp is named for QFile by name", "take it off the list"]),
]


def run_check(files):
    return PlantedTree.run_check("GuiOutsideFileOpens.py", {**NAMED, **files})


class GuiOutsideFileOpensTest(unittest.TestCase):
    def test_each_planted_tree(self):
        PlantedTree.assert_cases(self, CASES, run_check)


if __name__ == "__main__":
    unittest.main()
