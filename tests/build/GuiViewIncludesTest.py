#!/usr/bin/env python3
"""The check that keeps the server's and the managers' headers out of the views, on small planted trees:
it must fail on each such include, also one through a lower header, and pass what a view may include, or
the ctest that runs it on the real tree proves nothing."""

import unittest

import PlantedTree

# (what, files of the tree, texts the report must name; none means the views include nothing counted)
CASES = [
    ("a view runs a query", {"gui/views/features/x/V.cpp": '#include "gui/core/IQueryManager.h"'},
     ["gui/views/features/x/V.cpp:1 includes gui/core/IQueryManager.h", "the server's queries"]),
    ("a view header talks to the server",
     {"gui/views/common/V.h": '#include <QString>\n#include "gui/server/AccountManager.h"'},
     ["gui/views/common/V.h:2 includes gui/server/AccountManager.h", "server's layer"]),
    ("a view reads the manager's state", {"gui/views/common/V.cpp": '#include "gui/core/IUserInteractionManager.h"'},
     ["the manager's state"]),
    ("a view reads the device manager", {"gui/views/features/x/V.cpp": '#include "gui/core/IDeviceManager.h"'},
     ["the device manager's state"]),
    ("a view starts a back-end command", {"gui/views/features/x/V.cpp": '#include "gui/backend/CommandManager.h"'},
     ["the back end's commands"]),
    ("a view starts a server wait", {"gui/views/features/x/V.cpp": '#include "gui/core/IStatusProgress.h"'},
     ["the progress monitor"]),
    ("a manager's header through a lower one",
     {"gui/views/features/x/V.cpp": '#include "gui/core/Helper.h"',
      "gui/core/Helper.h": '#include "gui/core/Other.h"',
      "gui/core/Other.h": '#include "gui/core/IAccountManager.h"'},
     ["gui/views/features/x/V.cpp:1 includes gui/core/IAccountManager.h via gui/core/Helper.h:1 via gui/core/Other.h:1"]),
    ("a server header beside a lower includer",
     {"gui/views/features/x/V.cpp": '#include "gui/backend/B.h"',
      "gui/backend/B.h": '#include "Beside.h"', "gui/backend/Beside.h": '#include "gui/server/Q.h"'},
     ["includes gui/server/Q.h via gui/backend/B.h:1 via gui/backend/Beside.h:1"]),
    ("what a view may include",
     {"gui/views/features/settings/V.cpp": '#include "gui/core/SettingsManager.h"\n#include "gui/core/IWorkArea.h"\n'
                                           '#include "gui/backend/DeviceInformation.h"\n#include "gui/errors/Model.h"\n'
                                           '#include "gui/views/common/W.h"\n#include "ui_V.h"'}, []),
    ("the controllers do the work",
     {"gui/controllers/x/C.cpp": '#include "gui/core/IQueryManager.h"\n#include "gui/server/QueryManager.h"'}, []),
    ("an include in a comment", {"gui/views/common/V.cpp": '// #include "gui/core/IQueryManager.h"'}, []),
    ("a view downloads a picture",
     {"gui/views/common/InformationView.cpp": '#include "gui/server/PixmapFromUrlService.h"'},
     ["gui/views/common/InformationView.cpp:1 includes gui/server/PixmapFromUrlService.h"]),
]


def run_check(files):
    return PlantedTree.run_check("GuiViewIncludes.py", files)


class GuiViewIncludesTest(unittest.TestCase):
    def test_each_planted_tree(self):
        PlantedTree.assert_cases(self, CASES, run_check)

    def test_every_include_is_reported_once(self):
        code, report = run_check({"gui/views/common/V.cpp": '#include "gui/core/IQueryManager.h"\n'
                                                            '#include "gui/core/H.h"\n#include "gui/core/H.h"',
                                  "gui/views/common/W.h": '#include "gui/core/H.h"',
                                  "gui/core/H.h": '#include "gui/core/IDeviceManager.h"'})
        self.assertEqual(code, 1)
        self.assertEqual(sum(1 for line in report.splitlines() if " includes " in line), 4, report)


if __name__ == "__main__":
    unittest.main()
