#!/usr/bin/env python3
"""Keeps plain opens of files from outside out of the GUI's code.

A file that comes from outside (a device file, a file the user names on the command line or picks to
import) is opened through gui/core/OutsideFile.h only: one look-up that follows no link in the last part
and opens nothing that is not a regular file within its kind's limit, then every read and write through
what was checked. A plain open by name (a QFile given a name, a stream, fopen, open(2), a picture loaded
from a path) opens whatever has the name by then: a FIFO that holds the window, a link out of the
device. This check finds every such open in gui/ and fails on each that is not in a place named below,
each with why what it opens is not from outside. A named place where the open has gone fails too, so
that the list stays the list of what there is.

Usage: GuiOutsideFileOpens.py [ROOT]   (ROOT defaults to the repository this script lies in)
Exit code 0 when every open is in a named place, 1 otherwise (each finding on a line of its own).
"""

import os
import re
import sys

import SourceTreeCheck

SCANNED = ["gui"]

# (kind, pattern): the ways of the code base to open a file by its name.
OPENS = [
    ("QFile by name", re.compile(r"\bQFile\s+\w+\s*[({]\s*[^\s)}]")),
    ("QFile name set", re.compile(r"\.setFileName\s*\(")),
    ("QSaveFile", re.compile(r"\bQSaveFile\s+\w+\s*[({]")),
    ("QTemporaryFile", re.compile(r"\bQTemporaryFile\s+\w+\s*[({]")),
    ("C++ file stream", re.compile(r"\bstd::(?:i|o)?fstream\b")),
    ("C stdio", re.compile(r"\b(?:fopen|freopen|fdopen)\s*\(")),
    ("open(2)", re.compile(r"(?<![\w.>])(?:::)?open(?:at)?\s*\([^;]*\bO_(?:RDONLY|WRONLY|RDWR|PATH)\b")),
    ("picture by name",
     re.compile(r"\bQ(?:Image|Pixmap|ImageReader|Icon|Movie)\s*(?:\w+\s*)?[({]\s*"
                r"(?:QString\w*|QLatin1String|[A-Za-z_][\w.]*\s*[)}+])")),
    # A web view's load takes an address, not a file.
    ("load by name",
     re.compile(r"(?<![Vv]iew)(?:\.|->)load\s*\(\s*(?:QString\w*|QLatin1String|[A-Za-z_][\w.]*\s*[,)+])")),
]

# (file, kind, why what it opens there is no file from outside). Everything else opens through
# OutsideFile.
ALLOWED = [
    ("gui/core/OutsideFile.cpp", "open(2)", "the one open of files from outside"),
    ("gui/core/SettingsXml.cpp", "QFile by name",
     "the program's own settings files beside the program and in the user's settings folder"),
    ("gui/core/UserSettingsFile.cpp", "QFile by name",
     "usersettings.xml in the user's settings folder, and an older installation's in the user's home"),
    ("gui/core/UserSettingsFile.cpp", "QSaveFile", "usersettings.xml, replaced whole"),
    ("gui/core/SettingsManager.cpp", "QFile by name",
     "the file that tests whether the program's own folders can be written"),
    ("gui/core/GuiLogger.cpp", "open(2)",
     "the back end's log, made new in the user's log folder to claim its name"),
    ("gui/core/GuiLogWriter.cpp", "open(2)", "the GUI's log, made new in the user's log folder"),
    ("gui/pictures/program/LorixPictureDecoder.cpp", "open(2)",
     "/dev/null, in the tests' probe of the decoder's confinement (a program of the tests' own)"),
    ("gui/core/WindowsVersionName.cpp", "QFile by name", "the system's /etc/os-release"),
    ("gui/core/ProcessList.cpp", "C++ file stream", "the kernel's /proc"),
    ("gui/errors/ErrorDataReader.cpp", "QFile by name", "the error catalogue beside the program"),
    ("gui/backend/Command.cpp", "QFile name set", "the command templates beside the program"),
    ("gui/backend/StatusProgress.cpp", "QFile by name", "the abort template beside the program"),
    ("gui/backend/StatusProgress.cpp", "QSaveFile", "the abort file in the program's own work folder"),
    ("gui/shell/PageSwitcher.cpp", "QFile by name", "the style sheets beside the program"),
    ("gui/main.cpp", "load by name", "the translations beside the program"),
    ("gui/shell/LorixSplash.cpp", "load by name", "a picture compiled into the program"),
    ("gui/shell/ShellViews.cpp", "picture by name", "pictures compiled into the program"),
    ("gui/contacts/models/CountryTable.cpp", "QFile by name", "the country table compiled into the program"),
    ("gui/views/features/language/LanguageSelectionView.cpp", "picture by name",
     "the flags beside the program"),
    ("gui/controllers/settings/SettingsController.cpp", "picture by name", "the flags beside the program"),
    ("gui/views/common/WelcomeView.cpp", "picture by name", "an icon of a picture in memory, no file"),
    ("gui/controllers/csv/PoiIconCheck.cpp", "QSaveFile",
     "the reduced copy of a chosen icon, in a folder the program made for it"),
]



def opens_of(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        lines = SourceTreeCheck.code_lines(source.read())
    found = []
    for number, line in enumerate(lines, 1):
        for kind, pattern in OPENS:
            if pattern.search(line):
                found.append((number, kind))
    return found


def check(root):
    allowed = {(path, kind) for path, kind, _ in ALLOWED}
    used = set()
    problems = []
    for path in SourceTreeCheck.source_files(root, SCANNED):
        for number, kind in opens_of(root, path):
            if (path, kind) in allowed:
                used.add((path, kind))
                continue
            problems.append("%s:%d opens a file by name (%s): open files from outside through "
                            "gui/core/OutsideFile.h, or name the place in %s with why its file is not "
                            "from outside" % (path, number, kind, os.path.basename(__file__)))
    for path, kind, why in ALLOWED:
        if (path, kind) not in used and os.path.isdir(os.path.join(root, "gui")):
            problems.append("%s is named for %s (%s) but has none: take it off the list" % (path, kind, why))
    return problems


if __name__ == "__main__":
    sys.exit(SourceTreeCheck.main(sys.argv, check, "plain open(s) of files in the GUI outside the named places"))
