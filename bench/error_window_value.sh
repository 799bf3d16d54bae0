#!/usr/bin/env bash
# An error window given a value of a million characters (CHARACTERS sets the number), as a failure's file
# or a record's backup name may bring it: the catalogue built and looked up (the value shortened in its
# middle to its start and its end), the dialog made, filled (a word too wide for its labels given lines of
# its own) and painted once, offscreen. Each shape (letters, letters with a mark, pictographs, flags,
# ideographs, a backup's name) is timed RUNS times (5) beside a value of 100 characters of the same shape;
# printed are the medians side by side, their ratio and the target (the long value shown in under a
# second). With BEFORE=<build folder of the tree before>, whose tests/lorix_bench_error_window was built
# from this same source, the same shapes with that build follow, and the ratio of the two builds.
# Not a test. Usage: [BEFORE=<build folder>] bench/error_window_value.sh [build folder]
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$HERE/bench/timing.sh"
build=$(cd "${1:-$HERE/build}" && pwd)
probe_of() {
    local probe="$1/tests/lorix_bench_error_window"
    [ -x "$probe" ] || { echo "no $probe: build lorix_bench_error_window first" >&2; exit 1; }
    echo "$probe"
}
now_probe=$(probe_of "$build")
before_probe=
[ -z "${BEFORE:-}" ] || before_probe=$(probe_of "$(cd "$BEFORE" && pwd)")

work=$(mktemp -d /tmp/lorix-error-window-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/data" "$work/tmp"
run() {
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMP="$work/tmp" \
        QT_QPA_PLATFORM=offscreen "$1"
}
now_result=$(run "$now_probe")
before_result=
[ -z "$before_probe" ] || before_result=$(run "$before_probe")
field() { sed -n "s/^shape=$2 .*$3=\([0-9.]*\).*/\1/p" <<<"$1"; }

characters=$(sed -n '1s/.* characters=\([0-9]*\).*/\1/p' <<<"$now_result")
echo "a value of $characters characters against one of 100, medians of ${RUNS:-5} runs, offscreen"
if [ -z "$before_result" ]; then
    printf '%-16s %12s %12s %8s %12s %10s\n' shape "long (ms)" "100 (ms)" ratio "lookup (ms)" target
else
    printf '%-16s %12s %12s %8s %12s %14s %8s %10s\n' shape "long (ms)" "100 (ms)" ratio "lookup (ms)" \
        "before (ms)" "now/bef" target
fi
for shape in $(sed -n 's/^shape=\([^ ]*\) .*/\1/p' <<<"$now_result"); do
    long=$(field "$now_result" "$shape" long_ms)
    short=$(field "$now_result" "$shape" short_ms)
    lookup=$(field "$now_result" "$shape" lookup_ms)
    if [ -z "$before_result" ]; then
        printf '%-16s %12s %12s %8s %12s %10s\n' "$shape" "$long" "$short" "$(ratio "$long" "$short")" \
            "$lookup" "< 1000"
    else
        before=$(field "$before_result" "$shape" long_ms)
        printf '%-16s %12s %12s %8s %12s %14s %8s %10s\n' "$shape" "$long" "$short" \
            "$(ratio "$long" "$short")" "$lookup" "$before" "$(ratio "$long" "$before")" "< 1000"
    fi
done
