#!/usr/bin/env python3
"""Keeps the server's and the managers' headers out of the GUI's views.

Views show what they are given and ask for what the user wants; controllers and flows do the work. A view
that includes one of the headers below can run a server query, start a back-end command, wait for either
or read a manager's state, which is its controller's to do. This check fails on each such include in
gui/views, also on one that comes in through a header of a lower layer that a view includes (it follows
the quoted includes of every header of gui/ outside gui/views, which are checked on their own).

What counts, and why:
- every header under gui/server/: the account server's client, its answers, the account, the banner and
  the picture downloads; a view that includes one talks to the server.
- gui/core/IQueryManager.h: the server's queries, with the query helpers startQueryAndWait and queryOnce,
  which are declared there.
- gui/core/ServerFlow.h: the server flows' state, which decides whether a request goes out at all.
- gui/core/ICommandManager.h and gui/backend/CommandManager.h: the back end's commands.
- gui/core/IStatusProgress.h and gui/backend/StatusProgress.h: the progress monitor, which starts and ends
  the server waits and the back end's operations and knows whether one runs.
- gui/core/IDeviceManager.h: the device manager, its GET_INFO runs and the current device.
- gui/core/IAccountManager.h: the signed-in account, its login and logout.
- gui/core/IUserInteractionManager.h: the manager's own state (its marks, the product-group page's stop
  flag) and the shell's roads.
- gui/core/IDeviceHelperFactory.h: runs the device state machines.

What does not count, and why: the settings (gui/core/ISettingsManager.h, gui/core/SettingsManager.h) are the
user's own choices, which the settings page shows and collects; the work area (gui/core/IWorkArea.h) is the
window's own port, through which a view holds the window's controls while it asks; the device model
(gui/backend/DeviceInformation.h) holds data and size texts and sends no query and no command.

Usage: GuiViewIncludes.py [ROOT]   (ROOT defaults to the repository this script lies in)
Exit code 0 when no view includes what counts, 1 otherwise (each include on a line of its own).
"""

import sys

import SourceTreeCheck

VIEWS = "gui/views/"
SERVER = "gui/server/"

# (header, what it gives a view that includes it)
MANAGER_HEADERS = [
    ("gui/core/IQueryManager.h", "the server's queries and the query helpers"),
    ("gui/core/ServerFlow.h", "the server flows' state"),
    ("gui/core/ICommandManager.h", "the back end's commands"),
    ("gui/backend/CommandManager.h", "the back end's commands"),
    ("gui/core/IStatusProgress.h", "the progress monitor's waits and operations"),
    ("gui/backend/StatusProgress.h", "the progress monitor's waits and operations"),
    ("gui/core/IDeviceManager.h", "the device manager's state and work"),
    ("gui/core/IAccountManager.h", "the account's login and logout"),
    ("gui/core/IUserInteractionManager.h", "the manager's state and the shell's roads"),
    ("gui/core/IDeviceHelperFactory.h", "the device state machines"),
]



def why_counted(target):
    """What a view would get by including the header, or None when it may include it."""
    if target.startswith(SERVER):
        return "a header of the server's layer"
    for header, what in MANAGER_HEADERS:
        if target == header:
            return what
    return None


def check(root):
    files = list(SourceTreeCheck.source_files(root, ["gui"]))
    includes = {path: SourceTreeCheck.includes_of(root, path) for path in files}
    problems = []

    def follow(origin, chain, target, seen):
        why = why_counted(target)
        if why:
            via = "".join(" via " + step for step in chain)
            problems.append("%s includes %s%s: %s" % (origin, target, via, why))
            return
        if target.startswith(VIEWS) or target in seen:
            return
        seen.add(target)
        for number, inner in includes.get(target, []):
            follow(origin, chain + ["%s:%d" % (target, number)], inner, seen)

    for path in files:
        if not path.startswith(VIEWS):
            continue
        for number, target in includes[path]:
            follow("%s:%d" % (path, number), [], target, set())
    return problems


if __name__ == "__main__":
    sys.exit(SourceTreeCheck.main(sys.argv, check, "include(s) of the server or a manager in the views"))
