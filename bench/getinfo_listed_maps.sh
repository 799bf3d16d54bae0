#!/usr/bin/env bash
# GET_INFO with computeMapsInfo on a simulated device whose maps are also described in version.xml and
# registered in updates.xml (as on a device the maps were installed onto), against md5sum over the same
# files, for 2,000 and for 8,000 maps of 100 KB. Not a test: it prints the times, the ratios side by
# side, how the cost grows from the small device to the large one, and the back end's peak memory.
# Targets: ratio at most 1.3 for each; the large device at most 4.4 times the small one; under 64 MiB.
#
# Usage: bench/getinfo_listed_maps.sh [build folder]   (default: build)
#   SMALL and LARGE override the map counts (2000 and 8000); ROUNDS the timed runs (3, the best counts).
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$HERE/bench/map_device.sh"
CLI=$(backend_of "${1:-$HERE/build}")
SMALL=${SMALL:-2000}
LARGE=${LARGE:-8000}
ROUNDS=${ROUNDS:-3}

WORK=$(mktemp -d -t lorix-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
need_time

printf '%-14s %10s %10s %8s %12s\n' "listed maps" "GET_INFO" "md5sum" "ratio" "max RSS"
declare -A cost
for count in "$SMALL" "$LARGE"; do
    echo "making $count listed maps ..." >&2
    make_map_device "$WORK" "$count" 1
    time_getinfo_vs_md5 "$CLI" "$WORK" "$count" "$ROUNDS"
    run_getinfo "$CLI" "$WORK" "${MEASURE_RSS[@]}"
    rss=$(rss_mib)
    cost[$count]=$getinfo_time
    printf '%-14s %8.3f s %8.3f s %8s %8s MiB\n' "$count" "$getinfo_time" "$md5_time" \
        "$(ratio "$getinfo_time" "$md5_time")" "$rss"
done
printf 'GET_INFO %s maps / %s maps: %s (linear: %s; target <= 4.4)\n' "$LARGE" "$SMALL" \
    "$(ratio "${cost[$LARGE]}" "${cost[$SMALL]}")" "$(ratio "$LARGE" "$SMALL")"
