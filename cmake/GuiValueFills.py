#!/usr/bin/env python3
"""Keeps every fill of an outside value into a program text on the one fill function.

A value from outside (a device's, backup's or file's name, a version, a record's value) that goes into a
text of the program's own is set apart there as an isolate (gui/core/IsolatedText.h), escaped where the
text is markup and put in as given in the log: filledText (gui/core/FilledText.h) does all of it. A text
joined by hand around isolatedText does only the first. This check finds every call of isolatedText in
gui/ and fails on each outside the fill function and the isolate's own files.

Usage: GuiValueFills.py [ROOT]   (ROOT defaults to the repository this script lies in)
Exit code 0 when isolatedText is called only there, 1 otherwise (each finding on a line of its own).
"""

import os
import re
import sys

import SourceTreeCheck

SCANNED = ["gui"]

CALL = re.compile(r"\bisolatedText\s*\(")

# The files that may call (or declare and define) isolatedText.
ALLOWED = [
    "gui/core/FilledText.cpp",
    "gui/core/IsolatedText.h",
    "gui/core/IsolatedText.cpp",
]



def check(root):
    problems = []
    for path in SourceTreeCheck.source_files(root, SCANNED):
        if path in ALLOWED:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            lines = SourceTreeCheck.code_lines(source.read())
        for number, line in enumerate(lines, 1):
            if CALL.search(line):
                problems.append("%s:%d sets a value apart by hand (isolatedText): fill the text with "
                                "filledText (gui/core/FilledText.h), with a pattern of its placeholders "
                                "where the language files have no text for it" % (path, number))
    return problems


if __name__ == "__main__":
    sys.exit(SourceTreeCheck.main(sys.argv, check, "value(s) set apart outside the one fill function"))
