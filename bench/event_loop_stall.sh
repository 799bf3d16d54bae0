#!/usr/bin/env bash
# The GUI's responsiveness while the back end works: the longest stall of the event loop (a 10 ms
# timer's worst lateness) while the progress monitor follows
#   1. an installation by the real LorixCLI (one map package, progress reported every second), and
#   2. the fake back end answering GET_INFO for a device with 2,000 maps (polled every 50 ms),
# printed side by side with the target (no stall over 100 ms). Not a test.
# Usage: bench/event_loop_stall.sh [build folder]   (MAP_MB sets the package size, default 768)
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$HERE/build}" && pwd)
source "$HERE/bench/map_device.sh"
cli=$(backend_of "$build")
probe="$build/tests/lorix_bench_event_loop"
fake="$build/tests/lorix_fake_backend"
[ -x "$probe" ] && [ -x "$fake" ] || { echo "build the tests first (lorix_bench_event_loop, lorix_fake_backend)" >&2; exit 1; }
map_mb=${MAP_MB:-768}

work=$(mktemp -d /tmp/lorix-stall-XXXXXX)
trap 'rm -rf "$work"' EXIT
# The GUI's settings and folders of a fresh user, and the program tree of the build.
mkdir -p "$work/home" "$work/config" "$work/data" "$work/tmp"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMP="$work/tmp"
export LORIX_PROGRAM_DIR="$build/bin" LORIX_SECRET_STORE=file QT_QPA_PLATFORM=offscreen

# 1. INSTALL_PACKAGE of one map by the real back end on a simulated device.
echo "making a map package of $map_mb MiB ..." >&2
source "$HERE/bench/install_helpers.sh"
install_setup
python3 - "$work" "$map_mb" "$HERE/bench" <<'PY'
import sys
sys.path.insert(0, sys.argv[3])
from install_package import write_map
write_map(sys.argv[1], int(sys.argv[2]))
PY
fresh_device
install=$(LORIX_PLATFORM="$work/sim.xml" "$probe" 7 "$work/commands-map.xml" "$cli" "$work/usertemp" "$work/backup")

# 2. GET_INFO of a device with 2,000 maps: the real back end's answer, played by the fake back end.
echo "reading the answer of a device with 2,000 maps ..." >&2
make_map_device "$work/maps" 2000 1
run_getinfo "$cli" "$work/maps"
answer=$(find "$work/maps/tmp" -name 'ud_LorixCLI.xml' | head -n 1)
[ -n "$answer" ] || { echo "no GET_INFO answer" >&2; exit 1; }
{
    echo "sleep 300"
    printf 'write %s\n' "$(tr -d '\n\r' <"$answer")"
    echo "sleep 1000"
    echo "exit 0"
} >"$work/fake-script"
printf '<CommandSequence><Command CommandName="GET_INFO"/></CommandSequence>' >"$work/getinfo.xml"
getinfo=$(LORIX_FAKE_BACKEND_SCRIPT="$work/fake-script" "$probe" 1 "$work/getinfo.xml" "$fake" "$work/usertemp" "$work/backup")

stall() { sed -n 's/.*longest stall \([0-9]*\) ms.*/\1/p' <<<"$1"; }
printf '%-44s %18s %10s\n' "run followed by the progress monitor" "longest stall" "target"
printf '%-44s %15s ms %10s\n' "INSTALL_PACKAGE, $map_mb MiB map (LorixCLI)" "$(stall "$install")" "<= 100 ms"
printf '%-44s %15s ms %10s\n' "GET_INFO answer, 2,000 maps (fake back end)" "$(stall "$getinfo")" "<= 100 ms"
printf '  install: %s\n  get info: %s (answer %s bytes)\n' "$install" "$getinfo" "$(wc -c <"$answer")"
