#!/usr/bin/env bash
# GET_INFO with computeMapsInfo on a simulated device holding 2,000 map files of 100 KB each, against
# md5sum over the same files. Prints both times and their ratio (target: at most 1.5).
# Usage: bench/getinfo_maps.sh [build folder]   (default: build)
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$HERE/bench/map_device.sh"
CLI=$(backend_of "${1:-$HERE/build}")
COUNT=${MAP_COUNT:-2000}
ROUNDS=${ROUNDS:-3}

WORK=$(mktemp -d -t lorix-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
make_map_device "$WORK" "$COUNT" 0
time_getinfo_vs_md5 "$CLI" "$WORK" "$COUNT" "$ROUNDS"
printf 'GET_INFO with computeMapsInfo, %s maps of 100 KB: %.3f s\n' "$COUNT" "$getinfo_time"
printf 'md5sum over the same files:                    %.3f s\n' "$md5_time"
printf 'ratio: %s (target <= 1.5)\n' "$(ratio "$getinfo_time" "$md5_time")"
