#!/usr/bin/env python3
"""The check that every figure of a run README gives is kept in a round of bench/README.md, on small
planted trees: it must name a figure that README alone gives, rounded or with another unit included, in
the benchmarks or in another section where a paragraph cites a script of bench/, and pass what a round
keeps, or the ctest that runs it on the real tree proves nothing."""

import unittest

import PlantedTree

TABLE = "| Shape | Bench | Against | Now | Target |\n|---|---|---|---|---|\n"


def tree(row, bench, text="", limits=""):
    readme = ("# Program\n\n## Limits on files\n\n" + limits + "\n\n## Benchmarks\n\n" + TABLE + row + "\n\n" + text +
              "\n\n## What it does not do\n\n12.5 s\n")
    return {"README.md": readme, "bench/README.md": "# Benchmarks\n\n" + bench}


ROW = "| a | `x.sh` | — | 1.02× | ≤ 1.3× |"
PEAKS = "| description | peak | target |\n|---|---|---|\n| a map's, 19.3 MiB | 50.7 MiB (409 MiB) | < 83.3 MiB |"


# (what, files of the tree, texts the report must name; none means every figure is kept)
CASES = [
    ("every figure kept",
     tree("| INSTALL_PACKAGE, 2,000 files | `install_gui_shape.sh` | unzip | 1.03× (CPU 1.00×), 15.1 MiB | ≤ 1.5× |",
          "a round: 1.03× wall (CPU 1.00×, 15.1 MiB)."), []),
    ("a figure in README alone",
     tree("| GET_INFO | `getinfo.sh` | md5sum | 1.07×, 3.61 | ≤ 1.3× |", "a round: 1.07×."),
     ["figure 3.61 is in no round"]),
    ("a rounded figure",
     tree("| INSTALL_PACKAGE | `x.sh` | — | 85.8 MiB, 16.7 s | < 92.6 MiB |", "| 1010, 16.74 s, 85.8 MiB |"),
     ["figure 16.7 s is in no round"]),
    ("a range that is not the round's",
     tree("| tracks | `x.sh` | — | 40–76 ms | ≤ 100 ms |", "tracks 40–75 ms, 76 ms"), ["figure 40–76 ms"]),
    ("another unit",
     tree("| start | `x.sh` | — | 0.14 s | < 1 s |", "measured 0.14 ms"), ["figure 0.14 s"]),
    ("a bare figure under a column that names its unit",
     tree("| INSTALL_PACKAGE | `x.sh` | — | 85.8 MiB, 16.74 s | < 92.6 MiB |",
          "| result, s, peak |\n|---|\n| 1010, 16.74, 85.8 MiB |"), []),
    ("counts, names and targets are no figures of a run",
     tree("| GET_INFO, 8,000 maps | `getinfo_listed_maps.sh` | md5sum | 1.02× | ≤ 1.3× |", "1.02×",
          "The bench `lorix_bench_x86` lists 2,000 maps on 8 cores."), []),
    ("a figure in the section's text",
     tree("| a | `x.sh` | — | 1.02× | ≤ 1.3× |", "1.02×", "The page took 28–74 ms up to the page."),
     ["figure 28–74 ms is in no round", "The page took"]),
    ("figures of other sections are not the benchmarks'",
     tree("| a | `x.sh` | — | 1.02× | ≤ 1.3× |", "1.02×"), []),
    # Another section that cites a script of bench/: its paragraphs that cite one, and their tables.
    ("a figure of a run in a paragraph that cites its script",
     tree(ROW, "1.02×, the end 1.25–1.45 s", limits="The end took 1.25–1.45 s, 1.11–1.29 s without (`bench/exit.sh`)."),
     ['figure in "Limits on files" 1.11–1.29 s is in no round', "The end took"]),
    ("a rounded figure in the table a citing paragraph introduces",
     tree(ROW, "1.02×; 50.7 MiB, before 409.0 MiB", limits="The peaks (`bench/install_memory.sh`):\n\n" + PEAKS),
     ['figure in "Limits on files" 409 MiB is in no round']),
    ("the table's target and the section's limits are no figures of a run",
     tree(ROW, "1.02×; 50.7 MiB, before 409 MiB",
          limits="A file of at most 16 MiB is read within 2 s.\n\nThe peaks (`bench/install_memory.sh`):\n\n" + PEAKS +
          "\n\nAn archive costs at most 14.8 MiB."), []),
    ("a table after a paragraph that cites no script",
     tree(ROW, "1.02×", limits="The end (`bench/exit.sh`) takes no time.\n\nThe peaks:\n\n" + PEAKS), []),
    ("a section that names bench/ but no script of it", tree(ROW, "1.02×", limits="The speed programs in `bench/` take 3.5 s."),
     []),
]


def run_check(files):
    return PlantedTree.run_check("BenchFigures.py", files)


class BenchFiguresTest(unittest.TestCase):
    def test_each_planted_tree(self):
        PlantedTree.assert_cases(self, CASES, run_check)


if __name__ == "__main__":
    unittest.main()
