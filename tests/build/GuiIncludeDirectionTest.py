#!/usr/bin/env python3
"""The include-direction check on small planted trees: it must fail on each wrong include and each cycle of
units in the GUI, the back end or the platform layer, and pass the right ones, or the ctest that runs it
on the real tree proves nothing."""

import unittest

import PlantedTree

# (what, files of the tree, texts the report must name; none means the tree keeps the order)
CASES = [
    ("downward include", {"gui/shell/A.h": '#include "gui/core/B.h"', "gui/core/B.h": ""}, []),
    ("same layer across feature folders",
     {"gui/controllers/device/A.cpp": '#include "gui/controllers/login/B.h"'}, []),
    ("upward include of a header", {"gui/core/A.h": '#include "gui/shell/B.h"'},
     ["gui/core/A.h:1 includes gui/shell/B.h", "shell is above core"]),
    ("upward include behind other lines",
     {"gui/errors/A.cpp": '#include <QString>\n#include "gui/core/C.h"\n  #  include "gui/views/common/V.h"'},
     ["gui/errors/A.cpp:3 includes gui/views/common/V.h"]),
    ("siblings: backend and server", {"gui/backend/A.cpp": '#include "gui/server/B.h"'},
     ["server is a sibling of backend"]),
    ("controllers reach up to the contacts wizard", {"gui/controllers/x/A.cpp": '#include "gui/contacts/W.h"'},
     ["contacts is above controllers"]),
    ("the contacts wizard uses the controllers", {"gui/contacts/W.cpp": '#include "gui/controllers/x/A.h"'}, []),
    ("contacts models below the contacts views", {"gui/contacts/W.cpp": '#include "gui/contacts/models/M.h"'}, []),
    ("contacts models reach up to their views", {"gui/contacts/models/M.h": '#include "gui/contacts/W.h"'},
     ["contacts is above contacts/models"]),
    ("contacts models reach the widgets", {"gui/contacts/models/M.h": '#include "gui/views/common/V.h"'},
     ["views/common is above contacts/models"]),
    ("resources below views/common", {"gui/views/common/V.cpp": '#include "gui/resources/R.h"'}, []),
    ("resources above core", {"gui/core/C.cpp": '#include "gui/resources/R.h"'}, ["resources is above core"]),
    ("main includes the shell", {"gui/main.cpp": '#include "gui/shell/S.h"'}, []),
    ("the shell includes main", {"gui/shell/S.cpp": '#include "gui/main.cpp"'}, ["main.cpp is above shell"]),
    ("the program includes test support", {"gui/core/C.cpp": '#include "tests/support/gui/D.h"'},
     ["the program's code includes tests/"]),
    ("generated form header", {"gui/views/common/V.cpp": '#include "ui_V.h"\n#include "V.moc"'}, []),
    ("header beside the includer", {"gui/core/A.cpp": '#include "Up.h"', "gui/core/Up.h": '#include "gui/shell/S.h"'},
     ["gui/core/Up.h:1 includes gui/shell/S.h"]),
    ("test of a layer includes a higher layer", {"tests/gui/core/CTest.cpp": '#include "gui/views/common/V.h"'},
     ["views/common is above core"]),
    ("the controllers' ground floor reaches into a feature folder",
     {"gui/controllers/F.cpp": '#include "gui/controllers/device/D.h"'},
     ["gui/controllers/F.cpp:1 includes gui/controllers/device/D.h", "controllers/device is above the controllers' ground floor"]),
    ("a feature folder includes the ground floor", {"gui/controllers/device/D.cpp": '#include "gui/controllers/F.h"'}, []),
    ("test of a feature folder", {"tests/gui/controllers/device/DTest.cpp": '#include "gui/controllers/device/D.h"'}, []),
    ("test includes a sibling's test header", {"tests/gui/backend/BTest.cpp": '#include "tests/gui/server/F.h"'},
     ["server is a sibling of backend"]),
    ("support header pulls a higher layer into a low test",
     {"tests/gui/core/CTest.cpp": '#include "tests/support/gui/D.h"',
      "tests/support/gui/D.h": '#include "tests/support/gui/E.h"',
      "tests/support/gui/E.h": '#include "gui/shell/S.h"'},
     ["tests/gui/core/CTest.cpp:1 includes gui/shell/S.h via tests/support/gui/D.h:1 via tests/support/gui/E.h:1"]),
    ("support header at the height of its test",
     {"tests/gui/shell/STest.cpp": '#include "tests/support/gui/D.h"',
      "tests/support/gui/D.h": '#include "gui/shell/S.h"\n#include "tests/support/gui/D.h"'}, []),
    ("support source built into every test program", {"tests/support/gui/Main.cpp": '#include "gui/errors/E.h"'},
     ["errors is above core"]),
    ("the in-process tier runs the shell", {"tests/inprocess/JTest.cpp": '#include "gui/shell/S.h"\n#include "tests/harness/H.h"'}, []),
    ("journeys fill their trees with the shell's helpers",
     {"tests/journeys/JTest.cpp": '#include "tests/support/gui/D.h"\n#include "tests/journeys/J.h"',
      "tests/support/gui/D.h": '#include "gui/shell/S.h"'}, []),
    ("speed programs run the shell's parts with the tests' doubles",
     {"bench/b.cpp": '#include "tests/support/gui/D.h"\n#include "gui/controllers/x/C.h"\n#include "bench/P.h"',
      "tests/support/gui/D.h": '#include "gui/shell/S.h"'}, []),
    ("the program includes a speed program's header", {"gui/shell/S.cpp": '#include "bench/P.h"'},
     ["the program's code includes bench/"]),
    ("a speed program's helper includes the program's main", {"bench/P.h": '#include "gui/main.cpp"'},
     ["bench/P.h:1 includes gui/main.cpp", "main.cpp is above shell"]),
    # Inside the shell the units (a header and its source) include each other in one direction only.
    ("two shell units whose sources include each other's header",
     {"gui/shell/Table.h": "", "gui/shell/Table.cpp": '#include "gui/shell/Table.h"\n#include "gui/shell/Wiring.h"',
      "gui/shell/Wiring.h": "", "gui/shell/Wiring.cpp": '#include "gui/shell/Wiring.h"\n#include "gui/shell/Table.h"'},
     ["gui/shell/Table and gui/shell/Wiring include each other: Table -> Wiring -> Table",
      "gui/shell/Table.cpp:2; gui/shell/Wiring.cpp:2"]),
    ("a cycle of shell units through a third",
     {"gui/shell/A.h": '#include "gui/shell/B.h"', "gui/shell/B.cpp": '#include "gui/shell/C.h"',
      "gui/shell/C.h": '#include "gui/shell/A.h"'},
     ["include each other: A -> B -> C -> A"]),
    ("shell units in one direction, a header and its own source",
     {"gui/shell/A.cpp": '#include "gui/shell/A.h"\n#include "gui/shell/B.h"', "gui/shell/A.h": '#include "gui/shell/C.h"',
      "gui/shell/B.cpp": '#include "gui/shell/B.h"\n#include "gui/shell/C.h"', "gui/shell/B.h": "", "gui/shell/C.h": ""}, []),
    ("a flow below both units that used to include each other",
     {"gui/shell/Table.cpp": '#include "gui/shell/Request.h"', "gui/shell/Wiring.cpp":
      '#include "gui/shell/Table.h"\n#include "gui/shell/Request.h"', "gui/shell/Request.h": ""}, []),
    # Every folder of the program keeps its units in one direction; the back end's and the platform's
    # folders have no layers, so a cycle through several of them counts.
    ("the settings store and its log in the core include each other",
     {"gui/core/Store.cpp": '#include "gui/core/Store.h"\n#include "gui/core/Log.h"', "gui/core/Store.h": "",
      "gui/core/Log.cpp": '#include "gui/core/Log.h"\n#include "gui/core/Peers.h"',
      "gui/core/Peers.cpp": '#include "gui/core/Store.h"'},
     ["gui/core/Log and gui/core/Peers and gui/core/Store include each other: Log -> Peers -> Store -> Log",
      "gui/core/Log.cpp:2; gui/core/Peers.cpp:1; gui/core/Store.cpp:2"]),
    ("a row and its list in one feature folder of the views",
     {"gui/views/features/x/Row.cpp": '#include "gui/views/features/x/List.h"',
      "gui/views/features/x/List.cpp": '#include "gui/views/features/x/Row.h"'},
     ["List -> Row -> List"]),
    ("two feature folders of the controllers through each other",
     {"gui/controllers/device/D.cpp": '#include "gui/controllers/login/L.h"',
      "gui/controllers/login/L.h": '#include "gui/controllers/device/D.h"'},
     ["gui/controllers/device/D and gui/controllers/login/L include each other"]),
    ("a back-end folder and another through each other",
     {"cli/install/Job.cpp": '#include "cli/core/Status.h"',
      "cli/core/Status.cpp": '#include "cli/install/Job.h"'},
     ["cli/core/Status and cli/install/Job include each other: Status -> Job -> Status",
      "cli/core/Status.cpp:1; cli/install/Job.cpp:1"]),
    ("the platform layer's units",
     {"platform/Table.cpp": '#include "platform/Machine.h"', "platform/Machine.cpp": '#include "platform/Table.h"'},
     ["platform/Machine and platform/Table include each other"]),
    ("the platform layer back into the back end",
     {"cli/core/Files.cpp": '#include "platform/Platform.h"', "platform/Platform.h": '#include "cli/core/Files.h"'},
     ["cli/core/Files and platform/Platform include each other"]),
    ("back-end units in one direction across folders, with the platform below",
     {"cli/install/Job.cpp": '#include "cli/install/Job.h"\n#include "cli/core/Status.h"',
      "cli/install/Job.h": '#include "cli/core/Status.h"',
      "cli/core/Status.cpp": '#include "cli/core/Status.h"\n#include "platform/Platform.h"',
      "platform/Platform.h": "", "platform/Files.cpp": '#include "platform/Platform.h"'}, []),
    ("core units in one direction, a unit without a source and one without a header",
     {"gui/core/Log.cpp": '#include "gui/core/ILog.h"\n#include "gui/core/Store.h"', "gui/core/ILog.h": "",
      "gui/core/Store.cpp": '#include "gui/core/ILog.h"', "gui/core/Store.h": '#include "gui/core/ILog.h"'}, []),
    ("tests that include each other's headers",
     {"tests/gui/core/ATest.cpp": '#include "tests/gui/core/B.h"', "tests/gui/core/B.cpp": '#include "tests/gui/core/ATest.h"',
      "tests/cli/A.cpp": '#include "tests/cli/B.h"', "tests/cli/B.cpp": '#include "tests/cli/A.h"'}, []),
]


def run_check(files):
    return PlantedTree.run_check("GuiIncludeDirection.py", files)


class GuiIncludeDirectionTest(unittest.TestCase):
    def test_each_planted_tree(self):
        PlantedTree.assert_cases(self, CASES, run_check)

    def test_every_wrong_include_is_reported(self):
        code, report = run_check({"gui/core/A.h": '#include "gui/shell/S.h"\n#include "gui/server/Q.h"',
                                  "gui/backend/B.h": '#include "gui/server/Q.h"'})
        self.assertEqual(code, 1)
        self.assertEqual(sum(1 for line in report.splitlines() if " includes " in line), 3, report)

    def test_a_knot_of_cycles_is_reported_once(self):
        # A and B, B and C include each other: one knot of three units, one line with the shortest way
        # round from its first unit.
        code, report = run_check({"platform/A.cpp": '#include "platform/B.h"',
                                  "platform/B.cpp": '#include "platform/A.h"\n#include "platform/C.h"',
                                  "platform/C.h": '#include "platform/B.h"'})
        self.assertEqual(code, 1)
        cycles = [line for line in report.splitlines() if " include each other: " in line]
        self.assertEqual(len(cycles), 1, report)
        self.assertIn("platform/A and platform/B include each other: A -> B -> A", cycles[0])


if __name__ == "__main__":
    unittest.main()
