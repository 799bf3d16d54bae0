#!/usr/bin/env bash
# What the decoder process costs the user: the stand-in's banner and the 2,000 POI icons of the long list
# decoded in the decoder process against decoding them in the program's own process (as the program did
# before), side by side in one run, each figure beside its target (a banner decoded within a frame of the
# window, 16 ms, the first one included; the list's icons within what the list takes to fill, no more than
# 1 ms an icon). Best of RUNS runs (default 3). Not a test.
# Usage: bench/picture_decoder.sh [build folder]
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$HERE/build}" && pwd)
probe="$build/tests/lorix_bench_picture_decoder"
[ -x "$probe" ] || { echo "build the tests first (lorix_bench_picture_decoder)" >&2; exit 1; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
for run in $(seq "${RUNS:-3}"); do
    echo "run $run:"
    "$probe" "$HERE/tests/fakes/pictures/banner.png"
done
echo "targets: the banner under 16 ms in the decoder process, the first included; a POI icon under 1 ms"
