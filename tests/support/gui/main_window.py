#!/usr/bin/env python3
"""Prints the id of a program's main window on the X server DISPLAY names, nothing while it has none:
the window of the process that is mapped, of the normal type (the start-up picture, a dialog, a menu
or a tooltip are of other types, whatever their titles) and titled as given; the largest should there
be more than one. Usage: main_window.py <process id> <title>."""

import sys

from x_display import IS_VIEWABLE, Display


def windows(display, window):
    """The window and every window below it."""
    found = [window]
    for child in display.children(window):
        found.extend(windows(display, child))
    return found


def title(display, window):
    for name in ("_NET_WM_NAME", "WM_NAME"):
        text = display.property(window, name)
        if isinstance(text, bytes):
            return text.decode("utf-8", "replace")
    return None


def main_window(display, process, wanted_title):
    normal = display.atom("_NET_WM_WINDOW_TYPE_NORMAL")
    best, best_area = None, 0
    for window in windows(display, display.root()):
        if display.property(window, "_NET_WM_PID") != [process]:
            continue
        if normal not in (display.property(window, "_NET_WM_WINDOW_TYPE") or []):
            continue
        attributes = display.attributes(window)
        if attributes is None or attributes.map_state != IS_VIEWABLE or title(display, window) != wanted_title:
            continue
        area = attributes.width * attributes.height
        if area > best_area:
            best, best_area = window, area
    return best


def main():
    process, wanted_title = int(sys.argv[1]), sys.argv[2]
    display = Display()
    if not display.opened():
        return 2
    window = main_window(display, process, wanted_title)
    display.close()
    if window is not None:
        print(window)
    return 0


if __name__ == "__main__":
    sys.exit(main())
