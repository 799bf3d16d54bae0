#!/usr/bin/env python3
"""The check of the fills of outside values on small planted trees: it must fail on each value set apart
by hand outside the fill function and pass the rest, or the ctest that runs it on the real tree proves
nothing."""

import sys
import unittest

import PlantedTree

sys.path.insert(0, PlantedTree.CHECKS)
import GuiValueFills  # noqa: E402

# The fill function and the isolate's own files, as they use it.
OWN = {
    "gui/core/FilledText.cpp": "    return isolatedText(value);",
    "gui/core/IsolatedText.h": "QString isolatedText(const QString& value);",
    "gui/core/IsolatedText.cpp": "QString isolatedText(const QString& value) {\n    return value;\n}",
}

# (what, files of the tree besides its own, texts the report must name; none: the tree passes)
CASES = [
    ("only the fill function", {}, []),
    ("a label joined by hand",
     {"gui/backend/DeviceInformation.cpp":
      "void f() {\n    name = isolatedText(device.name) + QLatin1Char('(') + drive + QLatin1Char(')');\n}"},
     ["gui/backend/DeviceInformation.cpp:2 sets a value apart by hand"]),
    ("a call with a blank before its parenthesis", {"gui/views/A.cpp": "x = isolatedText (name);"},
     ["gui/views/A.cpp:1"]),
    ("a header of another folder",
     {"gui/controllers/x/A.h": "inline QString f() { return isolatedText(v); }"}, ["gui/controllers/x/A.h:1"]),
    ("a neighbour of the fill function", {"gui/core/FilledText2.cpp": "isolatedText(v);"},
     ["gui/core/FilledText2.cpp:1"]),
    ("what is no call",
     {"gui/controllers/x/A.cpp": "\n".join([
         "#include \"gui/core/IsolatedText.h\"",
         "// isolatedText(value) in a comment",
         "/* isolatedText(value) */",
         "log(\"isolatedText(value)\");",
         "text += lineBreakAt(text, 4);",
         "filledText(pattern, {{QStringLiteral(\"[Name]\"), name}});",
     ])}, []),
]


def run_check(files):
    return PlantedTree.run_check("GuiValueFills.py", {**OWN, **files})


class GuiValueFillsTest(unittest.TestCase):
    def test_each_planted_tree(self):
        PlantedTree.assert_cases(self, CASES, run_check)


if __name__ == "__main__":
    unittest.main()
