#!/usr/bin/env python3
"""A fast mouse wheel, as a free-spinning wheel or a touchpad's fling sends it, through the X server.

Usage: wheel_burst.py X Y NOTCHES GAP_MS [BUTTON]

Moves the pointer to the screen point X, Y and presses the wheel's button (5, a notch down; 4 up) NOTCHES
times, one notch every GAP_MS milliseconds on the monotonic clock, through the X server's test extension
(the way the server hands on a real device's input), so that the notches reach the program under the
pointer as a user's wheel does: they queue up in its connection while a turn of its event loop holds it.
The pace is kept from the start (a late notch does not push the later ones back). Prints to stderr how
late the latest notch was sent. Runs on the DISPLAY of its environment; needs libX11 and libXtst only.
"""
import ctypes
import ctypes.util
import sys
import time


def library(name, fallback):
    return ctypes.CDLL(ctypes.util.find_library(name) or fallback)


def main(argv):
    if len(argv) not in (5, 6):
        sys.stderr.write(__doc__.split("\n\n")[1] + "\n")
        return 2
    x, y, notches, gap_ms = int(argv[1]), int(argv[2]), int(argv[3]), float(argv[4])
    button = int(argv[5]) if len(argv) == 6 else 5
    x11 = library("X11", "libX11.so.6")
    xtest = library("Xtst", "libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    for function in (x11.XFlush, x11.XCloseDisplay):
        function.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                           ctypes.c_ulong]
    xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.stderr.write("cannot open the display\n")
        return 2
    # Screen -1: the screen the pointer is on.
    xtest.XTestFakeMotionEvent(display, -1, x, y, 0)
    x11.XSync(display, 0)
    gap = gap_ms / 1000.0
    start = time.monotonic()
    latest = 0.0
    for notch in range(notches):
        due = start + notch * gap
        wait = due - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        latest = max(latest, time.monotonic() - due)
        xtest.XTestFakeButtonEvent(display, button, 1, 0)
        xtest.XTestFakeButtonEvent(display, button, 0, 0)
        x11.XFlush(display)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)
    sys.stderr.write("wheel: %d notches in %.2f s, the latest %.1f ms after its time\n"
                     % (notches, time.monotonic() - start, latest * 1000.0))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
