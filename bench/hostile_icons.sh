#!/usr/bin/env bash
# A hostile device's icons against the pictures the user waits for: the POI-Manager listing 2,000 POI files
# whose every tenth icon is a GIF of about 3 MB that would take its decoder more than 20 s of processor
# time (its header claims 3000 x 3000 pixels, its codes form one chain, each of its own content), the
# others icons of 40 x 25 pixels. The list is scrolled over its whole length, a page at a time with a pause
# between; during the third scroll a second device's picture is asked, as on a switch of the device; then
# the page is left. Then the page is shown again and stays 40 s (longer than the decoder time a visit gives
# its icons). Printed beside their targets: each scroll's time to the last good icon in view (under 1 s),
# the time to the second device's picture (under 10 s), the time until no decoder works after the page was
# left (under 1 s), and the processor time the decoders spent over the second visit (at most the 30 s a
# visit gives its first looks and the 30 s it gives the icons set aside). Takes about 600 MB in the
# temporary folder while it runs. Not a test.
# Usage: bench/hostile_icons.sh [build folder]   (COUNT sets the number of POI files, SCROLLS the scrolls,
#        STAY the seconds of the second visit)
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$HERE/build}" && pwd)
probe="$build/tests/lorix_bench_hostile_icons"
[ -x "$probe" ] || { echo "build the tests first (lorix_bench_hostile_icons)" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
out=$("$probe" "${COUNT:-2000}" "${SCROLLS:-20}" "${STAY:-40}")
printf '%s\n' "$out" | sed 's/^/  /' >&2
field() { sed -n "s/.*case=$1 .*$2=\([0-9.-]*\).*/\1/p" <<<"$out"; }
printf '%-72s %12s %12s\n' "measure" "figure" "target"
printf '%-72s %9s ms %12s\n' "a scroll to its last good icon in view, the worst of them" "$(field scrolls worst_ms)" "< 1000 ms"
printf '%-72s %9s ms %12s\n' "  the median" "$(field scrolls median_ms)" "-"
printf '%-72s %9s ms %12s\n' "the second device's picture, from the switch" "$(field switch ms)" "< 10000 ms"

[ "$(field leave decoding)" = 1 ] && busy="an icon being decoded" || busy="no icon being decoded"
printf '%-72s %9s ms %12s\n' "the page left ($busy) to no decoder at work" "$(field leave ms)" "< 1000 ms"
printf '%-72s %10s s %12s\n' "the decoders' processor time over a visit of $(field cpu visit_s) s" \
    "$(field cpu decoders_s)" "<= 60 s"
