#!/usr/bin/env python3
"""Asks a window to close as a window manager's close button does: a WM_DELETE_WINDOW message of the
WM_PROTOCOLS kind sent to the window (the program may refuse). Usage: close_window.py <window id>;
the X server is the one DISPLAY names. Exit status 0 once the message was sent."""

import sys

from x_display import Display


def main():
    window = int(sys.argv[1], 0)
    display = Display()
    if not display.opened():
        return 2
    sent = display.send_close_request(window)
    display.close()
    return 0 if sent else 1


if __name__ == "__main__":
    sys.exit(main())
