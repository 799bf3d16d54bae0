#!/usr/bin/env bash
# What the back end's log costs an installation: INSTALL_PACKAGE of a local package of 75,000 small
# files whose install description carries no digests (about 30 MB of text in an archive of about
# 0.8 MB), so that the check after the installation takes every file from the package again and logs
# as it goes. The same installation runs with the log off and with it on (an empty log file made before
# the run, as the GUI makes it, passed as the fourth field), onto a fresh simulated device each time, in
# shared-memory mode as the GUI starts it. Each run prints its wall time and what the back end wrote:
# the bytes it handed to write calls, the number of those calls (bench/io_of.py, from /proc/<pid>/io at
# its end) and, with the log on, the log's final size; the log must be a well-formed document.
#
# Not a test: it prints both times, their ratio beside the target (at most 1.5) and the bytes the log
# cost against the log's own size (each entry costs about its own size, whatever the log's length).
#
# Usage: bench/install_log_cost.sh [build folder] [work folder]
#   ROUNDS the number of rounds (3; medians); FILES the number of files (75000); LIMIT the seconds after
#   which a run is stopped and reported as unfinished (900); KEEP=1 keeps the work folder.
set -euo pipefail

build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-bench-XXXXXX)}
rounds=${ROUNDS:-3}
files=${FILES:-75000}
limit=${LIMIT:-900}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/install_helpers.sh"
cli=$(backend_of "$build")
install_setup
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

make_hashless_package "$files"
command="$work/commands-content.xml"

# run_install [LOG]: one installation onto a fresh device; prints "seconds wchar syscw ended".
run_install() {
    fresh_device
    local name argument start elapsed status field=""
    [ -z "${1:-}" ] || field="|$1"
    name="lorix-bench-$$-$RANDOM"
    segment_tool create "$name" "$command"
    argument=$(printf '%s' "$name|$work/usertemp|$work/backup$field" | base64 -w0)
    start=$(now)
    TMP="$work/tmp" XDG_CONFIG_HOME="$work/config" LORIX_PLATFORM="$work/sim.xml" \
        python3 "$here/io_of.py" "$work/io" --limit "$limit" -- "$cli" "$argument" >/dev/null || true
    elapsed=$(echo "$(now) - $start" | bc)
    read -r wchar syscw _ ended <"$work/io"
    status=$(segment_tool status "$name" 2>/dev/null || true)
    if [ "$ended" = 1 ]; then
        case "$status" in
        *"<exitCode>1010</exitCode>"*) ;;
        *) echo "the installation did not succeed: $status" >&2; exit 1 ;;
        esac
    fi
    echo "$elapsed $wchar $syscw $ended"
}

mib() { echo "scale=1; $1 / 1048576" | bc; }

off_times=() on_times=() off_bytes=() on_bytes=() log_sizes=() on_calls=() off_calls=() unfinished=0
for round in $(seq "$rounds"); do
    read -r t w c _ < <(run_install)
    off_times+=("$t") off_bytes+=("$w") off_calls+=("$c")
    log="$work/LorixCLI_bench.xml"
    : >"$log"
    read -r t w c ended < <(run_install "$log")
    size=$(stat -c %s "$log")
    whole="a well-formed document"
    python3 -c 'import sys, xml.etree.ElementTree as t; t.parse(sys.argv[1])' "$log" 2>/dev/null ||
        whole="NO well-formed document"
    if [ "$ended" != 1 ]; then
        unfinished=1
    elif [ "$whole" != "a well-formed document" ]; then
        echo "round $round: the log of a finished run is no well-formed document" >&2
        exit 1
    fi
    on_times+=("$t") on_bytes+=("$w") on_calls+=("$c") log_sizes+=("$size")
    printf 'round %d: log off %.2f s, %s MiB written; log on %.2f s%s, %s MiB written, log %s MiB, %s\n' \
        "$round" "${off_times[-1]}" "$(mib "${off_bytes[-1]}")" "$t" \
        "$([ "$ended" = 1 ] || echo " (stopped, unfinished)")" "$(mib "$w")" "$(mib "$size")" "$whole" >&2
done

m() { printf '%s\n' "$@" | median; }
t_off=$(m "${off_times[@]}") t_on=$(m "${on_times[@]}")
w_off=$(m "${off_bytes[@]}") w_on=$(m "${on_bytes[@]}")
c_off=$(m "${off_calls[@]}") c_on=$(m "${on_calls[@]}")
size=$(m "${log_sizes[@]}")
# The description's text and its archive, in MB and KB.
read -r text_mb archive_kb < <(python3 - "$command" <<'PY'
import base64, io, re, sys, zipfile
text = open(sys.argv[1]).read()
packed = base64.b64decode(re.search('<installXML>(.*)</installXML>', text).group(1))
print(zipfile.ZipFile(io.BytesIO(packed)).getinfo('install.xml').file_size / 1e6, len(packed) / 1e3)
PY
)
printf 'package: %d files, description %.1f MB in an archive of %.0f KB; %d rounds, medians; load %s\n' \
    "$files" "$text_mb" "$archive_kb" "$rounds" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %10s %16s %14s\n' "" "time" "bytes written" "write calls"
printf '%-10s %8.2f s %12s MiB %14s\n' "log off" "$t_off" "$(mib "$w_off")" "$c_off"
printf '%-10s %8.2f s %12s MiB %14s%s\n' "log on" "$t_on" "$(mib "$w_on")" "$c_on" \
    "$([ "$unfinished" = 0 ] || echo "  (stopped after $limit s, unfinished)")"
printf 'ratio on/off: %s (target <= 1.5); the log: %s MiB, %s entries; the log cost %s MiB of writes, %s times its size\n' \
    "$(ratio "$t_on" "$t_off")" "$(mib "$size")" "$(grep -c '^    <_' "$work/LorixCLI_bench.xml" || true)" \
    "$(mib "$(echo "$w_on - $w_off" | bc)")" "$(ratio "$(echo "$w_on - $w_off" | bc)" "$size")"
