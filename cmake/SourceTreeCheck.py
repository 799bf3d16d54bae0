"""What the checks of the source tree share (GuiIncludeDirection.py, GuiViewIncludes.py,
GuiOutsideFileOpens.py, OutsideFileOpens.py, GuiValueFills.py): the files they read, their includes and how
they report, and the code lines of a file without its comments and strings."""

import os
import re

SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LINE_COMMENT = re.compile(r"//.*")
BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.S)
STRING = re.compile(r'"(?:\\.|[^"\\])*"')


def source_files(root, tops):
    """The C++ sources below the given folders of the tree, as paths from its root with "/"."""
    for top in tops:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def code_lines(text):
    """The file's lines without comments and string contents; a block comment keeps its line breaks."""
    text = BLOCK_COMMENT.sub(lambda match: "\n" * match.group(0).count("\n"), text)
    return [LINE_COMMENT.sub("", STRING.sub('""', line)) for line in text.split("\n")]


def includes_of(root, path):
    """The quoted includes of one file as (line number, path from the root); an include without a
    folder that names no file beside the includer is generated (ui_*.h, *.moc) and left out."""
    found = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if "/" not in target:
                beside = os.path.join(os.path.dirname(path), target)
                if not os.path.isfile(os.path.join(root, beside)):
                    continue
                target = beside
            found.append((number, os.path.normpath(target)))
    return found


def main(argv, check, what):
    """Runs `check` on the tree the command line names (by default the repository this file lies in),
    prints each problem on a line of its own and then how many of `what` there were; the exit code."""
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print("%d %s" % (len(problems), what))
        return 1
    return 0
