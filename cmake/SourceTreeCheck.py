"""What the checks of the source tree share (GuiIncludeDirection.py, GuiOutsideFileOpens.py,
OutsideFileOpens.py): the files they read and how they report."""

import os

SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc")


def source_files(root, tops):
    """The C++ sources below the given folders of the tree, as paths from its root with "/"."""
    for top in tops:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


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
