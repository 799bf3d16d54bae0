#!/usr/bin/env python3
"""Every figure of a run that README gives is kept in a round of bench/README.md.

README shows the current figures and says that bench/README.md keeps the rounds of measurements that led
to them; a figure typed into README alone (rounded, summed up, or from a run nobody wrote down) cannot be
traced to a run, its machine and its load. This check reads the "Benchmarks" section, its table and its
text, and every other section that cites a script of bench/ (`bench/picture_decoder.sh`): there, each
paragraph that cites one and the tables that follow such a paragraph (but their first column, the shape
measured, and their Target column), where the
section tells what a script measured; the rest of such a section gives limits and sizes of the design,
not figures of a run. It takes every figure (a number or a range of two, with its unit when it has one: "1.03×", "400–804 ms",
"15.1 MiB", "3.61") and looks for the same figure in bench/README.md. Numbers within a word or a name
(`install_gui_shape.sh`, "x86"), counts of things ("2,000 files", "20,000 tracks") and the table's
Target column are not figures of a run and are left out: a count names the shape a round measured, a
target the bar it was measured against.

Usage: BenchFigures.py [ROOT]   (ROOT defaults to the repository this script lies in)
Exit code 0 when every figure is kept, 1 otherwise (each figure on a line of its own).
"""

import os
import re
import sys

NUMBER = r"\d+(?:,\d{3})*(?:\.\d+)?"
UNITS = ("×", "ms", "s", "MiB", "MB", "GiB", "GB", "KiB", "KB")
# A number, or a range of two; the unit follows with or without a blank. A number that ends a word's
# letters or a name's characters, or is followed by a letter, is part of the word (x86, 2D, 8-core).
FIGURE = re.compile(r"(?<![\w.,–\-`/])(%s(?:–%s)?)(?:\s?(%s))?(?![\w\-/`])" % (NUMBER, NUMBER, "|".join(UNITS)))
# A number followed by a word that counts something is a size of the shape, not a figure of a run.
COUNTED = re.compile(r"\s(?:files?|tracks?|maps?|backups?|items?|entries|notches|POI|packages?|folders?|cores?|"
                     r"runs?|rounds?|pixels|characters|scans?|times|megapixels|turns?|rows?|notch|icons?|"
                     r"photos?|nodes|addresses|blocks|slices?|blank|words?|x\s)")
CODE = re.compile(r"`[^`]*`")


def section(text, title):
    """The section of README under the given title, up to the next one of the same level."""
    start = text.find("\n## " + title + "\n")
    if start < 0:
        return ""
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def figures(text):
    """The figures of a piece of README text, as (number or range, unit or "")."""
    text = CODE.sub(" ", text)
    for match in FIGURE.finditer(text):
        if not match.group(2) and COUNTED.match(text, match.end()):
            continue
        yield match.group(1), match.group(2) or ""


def kept(bench, value, unit):
    """Whether bench/README.md gives the figure: the same number or range with the same unit, or bare (a
    table's column names its unit: "| 1010, 16.74, 85.8 MiB |" under "result, s, peak")."""
    bare = r"(?!\s?(?:%s)(?![\w]))(?![\w–]|[.,]\d)" % "|".join(UNITS)
    after = r"(?:\s?" + re.escape(unit) + r"(?![\w])|" + bare + ")" if unit else bare
    return re.search(r"(?<![\w.,–])" + re.escape(value) + after, bench) is not None


# A script of bench/ that a paragraph cites.
CITED_SCRIPT = re.compile(r"bench/[\w.\-]+\.(?:sh|py|cpp)\b")


def sections(text):
    """Every section of README (its "## " title and text up to the next one)."""
    for match in re.finditer(r"^## (.+)$", text, re.M):
        yield match.group(1), section(text, match.group(1))


def table_cells(line, skipped):
    cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
    return " | ".join(cell for number, cell in enumerate(cells) if number not in skipped)


def cited_pieces(part):
    """The parts of another section that give figures of a run: each paragraph that cites a script of
    bench/, and each table that follows such a paragraph, without its header, its first column (the shape
    measured) and its Target column."""
    reading = False
    for block in re.split(r"\n[ \t]*\n", part):
        lines = block.strip("\n").splitlines()
        if not lines:
            continue
        if lines[0].startswith("|"):
            if not reading:
                continue
            header = [cell.strip().lower() for cell in lines[0].strip().strip("|").split("|")]
            skipped = {0} | {number for number, name in enumerate(header) if name == "target"}
            for line in lines[1:]:
                if line.startswith("|") and not line.startswith("|---"):
                    yield table_cells(line, skipped)
            continue
        reading = CITED_SCRIPT.search(block) is not None
        if reading:
            for line in lines:
                yield line


def pieces(part):
    """The parts of the section that give figures: each table row's "Now" cell (the shape, the bench,
    the tool it is held against and the target name no run), and each line of text outside the table."""
    for line in part.splitlines()[1:]:
        if line.startswith("|---"):
            continue
        if line.startswith("|"):
            cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
            if cells and cells[0] == "Shape":
                continue
            yield " | ".join(cells[3:-1])
        else:
            yield line


def check(root):
    with open(os.path.join(root, "README.md"), encoding="utf-8") as readme:
        text = readme.read()
    with open(os.path.join(root, "bench", "README.md"), encoding="utf-8") as rounds:
        bench = rounds.read()
    problems = []
    for title, part in sections(text):
        read = pieces(part) if title == "Benchmarks" else cited_pieces(part)
        where = "benchmark figure" if title == "Benchmarks" else 'figure in "%s"' % title
        for piece in read:
            for value, unit in figures(piece):
                if not kept(bench, value, unit):
                    problems.append("README's %s %s is in no round of bench/README.md: %s"
                                    % (where, (value + " " + unit).strip(), piece.strip()[:100]))
    return problems


if __name__ == "__main__":
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found = check(root)
    for problem in found:
        print(problem)
    if found:
        print("%d figure(s) of README without their round" % len(found))
    sys.exit(1 if found else 0)
