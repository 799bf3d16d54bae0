#!/usr/bin/env python3
"""The install step of scripts/run and scripts/test (install_packages in scripts/common.sh) while another
package run holds apt's lock: it says once for whom it waits, goes on once the lock is released, and stops
with apt's own message when the lock is still held after the wait. apt-get, dpkg-query and sudo are stand-ins
first on PATH; the real apt is never run. The stand-in apt-get behaves as apt 2.6 does: `update` gives up at
once on the lists' lock whatever its lock timeout, `install` waits for the database lock as long as its
`DPkg::Lock::Timeout` says. A helper process holds the lock as apt does (a POSIX lock on the file)."""

import os
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

STAND_IN_APT_GET = r'''import fcntl, os, sys, time
args = sys.argv[1:]
timeout = 0
for i, arg in enumerate(args[:-1]):
    if arg == "-o" and args[i + 1].startswith("DPkg::Lock::Timeout="):
        timeout = int(args[i + 1].split("=", 1)[1])
command = "update" if "update" in args else "install"
packages = [a for a in args[args.index(command) + 1:] if not a.startswith("-")]
with open(os.environ["APT_LOG"], "a") as log:
    log.write(" ".join([command, "timeout=%d" % timeout] + packages) + "\n")
lock = os.environ["LISTS_LOCK" if command == "update" else "DB_LOCK"]
fd = os.open(lock, os.O_RDWR | os.O_CREAT, 0o644)
deadline = time.monotonic() + (timeout if command == "install" else 0)
while True:
    try:
        fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        break
    except OSError:
        if time.monotonic() >= deadline:
            print("E: Could not get lock %s. It is held by %s" % (lock, os.environ["HOLDER"]),
                  file=sys.stderr)
            sys.exit(100)
        open(os.environ["APT_WAITS"], "w").close()
        time.sleep(0.02)
'''

STAND_IN_DPKG_QUERY = '''#!/bin/sh
for p; do :; done
case " $INSTALLED " in
*" $p "*) printf 'install ok installed' ;;
*) echo "dpkg-query: no packages found matching $p" >&2; exit 1 ;;
esac
'''

STAND_IN_SUDO = '#!/bin/sh\nexec "$@"\n'

# Holds a POSIX lock on its argument until its standard input closes.
HOLDER = """import fcntl, os, sys
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o644)
fcntl.lockf(fd, fcntl.LOCK_EX)
print("held", flush=True)
sys.stdin.read()
"""

INSTALL = """source "$1/scripts/common.sh"
PACKAGE_LISTS_LOCK=$2
PACKAGE_DB_LOCKS=("$3")
install_packages lorix-test-package
"""


def write_program(path, text):
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    os.chmod(path, 0o755)


def wait_for_file(path):
    deadline = time.monotonic() + 60
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            raise AssertionError("the stand-in apt-get never waited for the lock")
        time.sleep(0.01)


class PackageLockWaitTest(unittest.TestCase):
    def run_install(self, held, timeout, release, installed=""):
        """install_packages with the lock `held` ("lists" or "database") by a helper process, released once
        the install said it waits (and, for the database lock, once apt-get waits) when `release`. Returns
        the exit code, the output, the helper's name as apt gives it, the lock's path, the apt-get calls
        and whether apt-get waited."""
        with tempfile.TemporaryDirectory() as work:
            bin_dir = os.path.join(work, "bin")
            os.mkdir(bin_dir)
            write_program(os.path.join(bin_dir, "apt-get"), "#!%s\n%s" % (sys.executable, STAND_IN_APT_GET))
            write_program(os.path.join(bin_dir, "dpkg-query"), STAND_IN_DPKG_QUERY)
            write_program(os.path.join(bin_dir, "sudo"), STAND_IN_SUDO)
            locks = {"lists": os.path.join(work, "lists-lock"),
                     "database": os.path.join(work, "lock-frontend")}
            for path in locks.values():
                open(path, "w").close()
            apt_log, apt_waits = os.path.join(work, "apt.log"), os.path.join(work, "apt-waits")
            open(apt_log, "w").close()

            with subprocess.Popen([sys.executable, "-c", HOLDER, locks[held]], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True) as holder:
                self.assertEqual(holder.stdout.readline(), "held\n")
                with open("/proc/%d/comm" % holder.pid, encoding="utf-8") as comm:
                    holder_name = "process %d (%s)" % (holder.pid, comm.read().strip())
                env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"],
                           LORIX_PACKAGE_LOCK_TIMEOUT=str(timeout), APT_LOG=apt_log, APT_WAITS=apt_waits,
                           LISTS_LOCK=locks["lists"], DB_LOCK=locks["database"], HOLDER=holder_name,
                           INSTALLED=installed)
                # The lock is released by closing the helper's input: at once when the install said it waits
                # (once apt-get waits too, for the database lock), or as the install ended.
                with subprocess.Popen(["bash", "-c", INSTALL, "-", ROOT, locks["lists"], locks["database"]],
                                      env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                      text=True) as install:
                    output = ""
                    if release:
                        for line in install.stdout:
                            output += line
                            if line.startswith("Waiting"):
                                if held == "database":
                                    wait_for_file(apt_waits)
                                break
                        holder.stdin.close()
                    output += install.stdout.read()
                    code = install.wait()
            with open(apt_log, encoding="utf-8") as log:
                calls = log.read().splitlines()
            return code, output, holder_name, locks[held], calls, os.path.exists(apt_waits)

    def test_waits_for_the_lock_and_stops_only_when_it_stays_held(self):
        # (what, lock held, lock timeout, released during the wait, exit code, apt-get waited)
        cases = [
            ("the lists' lock, released", "lists", 120, True, 0, False),
            ("the database lock, released while apt-get waits", "database", 120, True, 0, True),
            ("the lists' lock held past the wait", "lists", 1, False, 100, False),
            ("the database lock held past apt-get's wait", "database", 1, False, 100, True),
        ]
        for what, held, timeout, release, expected_code, apt_waited in cases:
            with self.subTest(what):
                code, output, holder, lock, calls, waited = self.run_install(held, timeout, release)
                self.assertEqual(code, expected_code, output)
                waiting = [line for line in output.splitlines() if line.startswith("Waiting")]
                said = "Waiting up to %d s for the package lock, held by %s" % (timeout, holder)
                self.assertEqual(waiting, [said], output)
                self.assertEqual(waited, apt_waited, output)
                if release:
                    self.assertEqual(calls, ["update timeout=%d" % timeout,
                                             "install timeout=%d lorix-test-package" % timeout], output)
                else:
                    self.assertIn("E: Could not get lock %s. It is held by %s" % (lock, holder), output)

    def test_nothing_missing_calls_no_apt_and_waits_for_no_lock(self):
        code, output, _, _, calls, _ = self.run_install("database", 120, False,
                                                        installed="lorix-test-package")
        self.assertEqual((code, output, calls), (0, "", []))


if __name__ == "__main__":
    unittest.main()
