#!/usr/bin/env bash
# Start to first page: starts Lorix ten times (offscreen) against the stand-in account server and a
# simulated device, each from a fresh home, and prints every time and the median from the start of the
# process until its log says "ZorivanLorix::WelcomeView shown", beside the target (under 1 s).
# The start road runs in full before the page counts: program-version check, site, banner, sign-in and
# the device's GET_INFO through the real LorixCLI. Not a test.
# Usage: bench/start_to_first_page.sh [build folder] [runs]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=$(cd "${1:-$ROOT/build}" && pwd)
runs=${2:-10}
[ -x "$BUILD_DIR/bin/Lorix" ] && [ -x "$BUILD_DIR/bin/LorixCLI" ] || { echo "build Lorix and LorixCLI first" >&2; exit 1; }
source "$ROOT/bench/timing.sh"
source "$ROOT/scripts/demo-env.sh"
export QT_QPA_PLATFORM=offscreen
demo_prepare
trap 'demo_stop; rm -rf "$DEMO_DIR"' EXIT

times=()
for i in $(seq 1 "$runs"); do
    # Each start finds the demo user's settings and no logs or work folder of the run before.
    case "$DEMO_LOG_DIR" in "$DEMO_DIR"/*) ;; *) echo "refusing to empty $DEMO_LOG_DIR" >&2; exit 1 ;; esac
    rm -rf "$DEMO_LOG_DIR" "$TMP"
    mkdir -p "$TMP"
    t=$(python3 - "$LORIX_PROGRAM_DIR/Lorix" "$DEMO_LOG_DIR" <<'PY'
import glob, os, subprocess, sys, time
program, logs = sys.argv[1], sys.argv[2]
start = time.monotonic()
child = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
seen = None
while seen is None and time.monotonic() - start < 30:
    for name in glob.glob(os.path.join(logs, "Lorix_*.xml")):
        with open(name, "rb") as log:
            if b"ZorivanLorix::WelcomeView shown" in log.read():
                seen = time.monotonic() - start
    if child.poll() is not None:
        break
    time.sleep(0.005)
child.terminate()
try:
    child.wait(5)
except subprocess.TimeoutExpired:
    child.kill()
print("%.3f" % seen if seen is not None else "none")
PY
)
    [ "$t" != none ] || { echo "run $i: the welcome page was never logged (see $DEMO_LOG_DIR)" >&2; exit 1; }
    echo "run $i: $t s"
    times+=("$t")
done
m=$(printf '%s\n' "${times[@]}" | median)
printf '\nstart to first page, median of %d: %s s   target: under 1 s   (%s of the target)\n' \
    "$runs" "$m" "$(ratio "$m" 1)"
