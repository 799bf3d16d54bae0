#!/usr/bin/env python3
"""Runs a program and reports what it wrote and read: the bytes it handed to write calls (`wchar` of
/proc/<pid>/io), the number of those calls (`syscw`) and the bytes it sent towards the disk
(`write_bytes`), and the same of its reads (`rchar`, `syscr`, `read_bytes`), read once the program has
ended but before it is reaped, so that nothing it did at its end is missed.

Usage: io_of.py REPORT [--limit SECONDS] -- PROGRAM [ARGUMENT...]
REPORT gets the line "wchar syscw write_bytes ended": ended is 1, or 0 when the program still ran after
SECONDS and was killed (the figures are then those up to that moment); then the line "rchar syscr
read_bytes". The exit status is the program's, or 124 when it was killed.
"""
import os
import signal
import subprocess
import sys
import time


def read_io(pid):
    figures = {}
    with open('/proc/%d/io' % pid) as io:
        for line in io:
            key, value = line.split(':')
            figures[key] = int(value)
    return figures


def main(argv):
    report, rest = argv[1], argv[2:]
    limit = None
    if rest[:1] == ['--limit']:
        limit, rest = float(rest[1]), rest[2:]
    if rest[:1] == ['--']:
        rest = rest[1:]
    child = subprocess.Popen(rest)
    deadline = None if limit is None else time.monotonic() + limit
    ended = True
    # Waits for the end without reaping the program, so that /proc still holds the whole run's figures.
    while True:
        options = os.WEXITED | os.WNOWAIT | (0 if deadline is None else os.WNOHANG)
        if os.waitid(os.P_PID, child.pid, options) is not None:
            break
        if time.monotonic() >= deadline:
            ended = False
            break
        time.sleep(0.05)
    figures = read_io(child.pid)
    if not ended:
        child.send_signal(signal.SIGKILL)
    status = child.wait()
    with open(report, 'w') as out:
        out.write('%d %d %d %d\n' % (figures['wchar'], figures['syscw'], figures['write_bytes'], int(ended)))
        out.write('%d %d %d\n' % (figures['rchar'], figures['syscr'], figures['read_bytes']))
    if not ended:
        return 124
    return status if status >= 0 else 128 - status


if __name__ == '__main__':
    sys.exit(main(sys.argv))
