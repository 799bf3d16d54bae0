# Sourced by every benchmark: how a side is timed and how runs are summed up.

# Every side starts from disk: written data is flushed and the page cache emptied (needs root). With
# CACHE=warm, or where the cache cannot be emptied, every side reads from the page cache instead (warm
# FOLDER reads a tree once, untimed); CACHE_STATE says which of the two the figures are.
CACHE_STATE=cold
[ "${CACHE:-cold}" != warm ] || CACHE_STATE=warm
drop_caches() {
    sync
    [ "$CACHE_STATE" = cold ] || return 0
    echo 3 > /proc/sys/vm/drop_caches 2>/dev/null || CACHE_STATE=warm
}
warm() { [ "$CACHE_STATE" = cold ] || find "$1" -type f -print0 | xargs -0 -r cat >/dev/null; }
cache_note() {
    if [ "$CACHE_STATE" = cold ]; then
        echo "page cache: emptied before each side (cold)"
    else
        echo "page cache: warm (CACHE=warm, or the cache could not be emptied: run as root for cold figures)"
    fi
}
now() { date +%s.%N; }
# The median of the numbers on standard input, one per line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The smallest of the numbers on standard input, one per line.
smallest() { sort -g | sed -n 1p; }
# ratio A B: A / B with two decimals.
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
# The peak resident memory of a run, in MiB: the back end's command line is prefixed with
# "${MEASURE_RSS[@]}" (which writes the report to RSS_REPORT), and rss_mib reads the report afterwards.
RSS_REPORT="${TMPDIR:-/tmp}/lorix-rss-$$"
MEASURE_RSS=(/usr/bin/time -v -o "$RSS_REPORT")
need_time() { [ -x /usr/bin/time ] || { echo "no /usr/bin/time: apt-get install time" >&2; exit 1; }; }
rss_mib() { awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$RSS_REPORT"; rm -f "$RSS_REPORT"; }

# backend_of BUILD_FOLDER: the absolute path of the built LorixCLI; ends the script when there is none.
backend_of() {
    local cli="$1/bin/LorixCLI"
    [ -x "$cli" ] || { echo "no $cli: build LorixCLI first" >&2; exit 1; }
    echo "$(cd "$(dirname "$cli")" && pwd)/LorixCLI"
}
