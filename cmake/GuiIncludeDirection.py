#!/usr/bin/env python3
"""Checks every #include of the GUI's code, its tests and the speed programs under bench/ against the
order of its layers, and the includes of the whole program (the GUI, the back end under cli/ and the
platform layer) for units that need each other. The name is the GUI's from when it checked the GUI alone;
the ctests that run it (GuiIncludeDirection, GuiIncludeDirectionCatchesWrongIncludes) keep it.

Every GUI library publishes the repository root as its include folder, so a header-only include of a
higher layer compiles and links; only this check stops it. A file may include its own layer and the
layers below it; an include of a higher layer, or of a sibling of the same height ({backend, server}),
fails. The contacts wizard's pages and controller sit above the controllers, whose result page and
factories they use. Inside the controllers, the files of the ground floor (gui/controllers/*: the view
factory, the dialogs' maker's interface, the page views, the controllers' program-wide peers) lie under
every feature folder, so they include none of them.

No unit (a header and its source, one name) of the program reaches itself again through the units it
includes: two that include each other, directly or through others, have no order of their own, and the
one that should lie below is what a third file needs from both. In the GUI a cycle across layers takes
an upward include, which the layer order fails already; the units of one layer are looked at together
(its folder, or all the feature folders of views/features, controllers or contacts). The back end and
the platform layer have no order of folders: all their units are looked at together, so a cycle through
several of their folders, or from one into the other, counts too. Tests and speed programs are not
looked at for cycles.

Usage: GuiIncludeDirection.py [ROOT]   (ROOT defaults to the repository this script lies in)
Exit code 0 when every include keeps the order, 1 otherwise (each wrong include, and each cycle with its
way round, on a line of its own).
"""

import sys

import SourceTreeCheck

# (path prefix, height, name): the longest prefix that matches a file's path gives its layer. Layers of
# the same height are siblings and may not include each other.
LAYERS = [
    # The picture decoder's own code: Qt's image readers and nothing of the program's.
    ("gui/pictures/", -1, "pictures"),
    ("gui/core/", 0, "core"),
    ("gui/errors/", 1, "errors"),
    ("gui/backend/", 2, "backend"),
    ("gui/server/", 2, "server"),
    ("gui/contacts/models/", 3, "contacts/models"),
    # Compiled-in pictures only; views/common is the first layer that links them.
    ("gui/resources/", 3.5, "resources"),
    ("gui/views/common/", 4, "views/common"),
    ("gui/views/features/", 5, "views/features"),
    ("gui/contacts/", 6.5, "contacts"),
    ("gui/controllers/", 6, "controllers"),
    ("gui/shell/", 7, "shell"),
    ("gui/main.cpp", 8, "main.cpp"),
]
# The tests of a layer sit at its height: tests/gui/<folder> mirrors gui/<folder>; the in-process tier
# runs the whole shell, and the journeys fill their program trees with the shell tests' helpers.
TEST_LAYERS = [("tests/gui/" + prefix[len("gui/"):], height, name) for prefix, height, name in LAYERS]
TEST_LAYERS.append(("tests/inprocess/", 7, "shell"))
TEST_LAYERS.append(("tests/journeys/", 7, "shell"))
# The speed programs under bench/ drive the shell's parts with the tests' doubles: they sit where the
# in-process tier sits, and the program never includes them.
TEST_LAYERS.append(("bench/", 7, "shell"))
# The shared test support serves every layer: a support header is judged by the layer of the test
# that includes it, through every support header it pulls in. Its sources are built into the test
# program of every layer, so they may include only what the lowest layer may.
SUPPORT = "tests/support/gui/"
SUPPORT_SOURCE_LAYER = (SUPPORT, 0, "core")

# The back end and the platform layer are read for cycles only: the layer order is the GUI's.
SCANNED = ["gui", "tests/gui", "tests/inprocess", "tests/journeys", "tests/support/gui", "bench", "cli", "platform"]


def layer_of(path):
    best = None
    for prefix, height, name in LAYERS + TEST_LAYERS:
        if (path == prefix or path.startswith(prefix)) and (best is None or len(prefix) > len(best[0])):
            best = (prefix, height, name)
    return best


def judge(includer_layer, target):
    """None when the include keeps the order, else why not."""
    if target.startswith("platform/"):
        return None
    is_test = not includer_layer[0].startswith("gui/")
    if target.startswith(("tests/", "cli/", "bench/")):
        if is_test and not target.startswith("tests/gui/") and not target.startswith("tests/inprocess/"):
            return None  # test harnesses and the back end's test support sit outside the GUI
        if not is_test:
            return "the program's code includes " + target.split("/")[0] + "/"
    target_layer = layer_of(target)
    if target_layer is None:
        return None
    _, height, name = includer_layer
    _, target_height, target_name = target_layer
    if target_height > height:
        return "%s is above %s" % (target_name, name)
    if target_height == height and target_name != name:
        return "%s is a sibling of %s" % (target_name, name)
    return None


CONTROLLERS = "gui/controllers/"


def judge_floor(path, target):
    """Why an include from the controllers' ground floor up into one of their feature folders is wrong."""
    on_ground = path.startswith(CONTROLLERS) and "/" not in path[len(CONTROLLERS):]
    if on_ground and target.startswith(CONTROLLERS) and "/" in target[len(CONTROLLERS):]:
        return "controllers/%s is above the controllers' ground floor" % target[len(CONTROLLERS):].split("/")[0]
    return None


# The program's code that is looked at for cycles, and where no cycle may run: a GUI layer's units, or
# all the units of the back end and the platform layer together (they have no layer order).
CYCLE_FREE = ["gui/", "cli/", "platform/"]
WITHOUT_LAYERS = "cli/ and platform/"


def cycle_scope(path):
    """The units among which a cycle through the path's unit is looked for, by name; None: none."""
    if not path.startswith(tuple(CYCLE_FREE)):
        return None
    if path.startswith("gui/"):
        layer = layer_of(path)
        return "gui/" + layer[2] if layer else None
    return WITHOUT_LAYERS


def unit_of(path):
    """A unit: its header and its source, named by the path without the ending."""
    return path.rsplit(".", 1)[0]


def cycles(files, includes):
    """Each cycle of includes between the units of one scope (cycle_scope), as the units on it in order,
    each with the include that leads on to the next one."""
    found = []
    scopes = {}
    for path in files:
        scope = cycle_scope(path)
        if scope is not None:
            scopes.setdefault(scope, []).append(path)
    for scope in sorted(scopes):
        # unit -> {unit it includes: the first "path:line" that includes it}
        edges = {}
        for path in scopes[scope]:
            unit = unit_of(path)
            edges.setdefault(unit, {})
            for number, target in includes[path]:
                if cycle_scope(target) == scope and unit_of(target) != unit:
                    edges[unit].setdefault(unit_of(target), "%s:%d" % (path, number))
        # Strongly connected components (Tarjan): a component of more than one unit holds a cycle. The
        # walk goes as deep as the longest chain of includes, which may be longer than Python's default.
        sys.setrecursionlimit(max(sys.getrecursionlimit(), 2 * len(edges) + 100))
        index, low, stack, on_stack, components = {}, {}, [], set(), []

        def visit(unit):
            index[unit] = low[unit] = len(index)
            stack.append(unit)
            on_stack.add(unit)
            for other in sorted(edges.get(unit, {})):
                if other not in index:
                    visit(other)
                    low[unit] = min(low[unit], low[other])
                elif other in on_stack:
                    low[unit] = min(low[unit], index[other])
            if low[unit] == index[unit]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == unit:
                        break
                if len(component) > 1:
                    components.append(set(component))

        for unit in sorted(edges):
            if unit not in index:
                visit(unit)
        for component in components:
            # The shortest way round from the component's first unit, each step the include that takes it.
            start = min(component)
            came_from, queue = {}, [start]
            while queue and start not in came_from:
                unit = queue.pop(0)
                for other in sorted(edges[unit]):
                    if other in component and other not in came_from:
                        came_from[other] = unit
                        queue.append(other)
            way, unit = [], start
            while True:
                before = came_from[unit]
                way.insert(0, (before, edges[before][unit]))
                unit = before
                if unit == start:
                    break
            found.append(way)
    return found


def check(root):
    files = list(SourceTreeCheck.source_files(root, SCANNED))
    includes = {path: SourceTreeCheck.includes_of(root, path) for path in files}
    problems = []
    for cycle in cycles(files, includes):
        steps = " -> ".join(unit.split("/")[-1] for unit, _ in cycle) + " -> " + cycle[0][0].split("/")[-1]
        problems.append("%s include each other: %s (%s)" % (
            " and ".join(unit for unit, _ in cycle), steps, "; ".join(place for _, place in cycle)))

    def follow(includer_layer, origin, chain, target, seen):
        if target.startswith(SUPPORT) and includer_layer[0].startswith(("tests/", "bench/")):
            if target in seen:
                return
            seen.add(target)
            for number, inner in includes.get(target, []):
                follow(includer_layer, origin, chain + ["%s:%d" % (target, number)], inner, seen)
            return
        why = judge(includer_layer, target)
        if why:
            via = "".join(" via " + step for step in chain)
            problems.append("%s includes %s%s: %s" % (origin, target, via, why))

    for path in files:
        if path.startswith(SUPPORT):
            if not path.endswith((".cpp", ".cc")):
                continue  # judged through each test that includes it
            includer_layer = SUPPORT_SOURCE_LAYER
        else:
            includer_layer = layer_of(path)
        if includer_layer is None:
            continue
        for number, target in includes[path]:
            follow(includer_layer, "%s:%d" % (path, number), [], target, set())
            why = judge_floor(path, target)
            if why:
                problems.append("%s:%d includes %s: %s" % (path, number, target, why))
    return problems


if __name__ == "__main__":
    sys.exit(SourceTreeCheck.main(sys.argv, check, "include(s) against the layer order of the GUI or in a cycle"))
