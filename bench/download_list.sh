#!/usr/bin/env bash
# The download page with a long content list: the stand-in account server answers GET_CONTENT_LIST with
# 5,000 items of three packages each and their release notes (ITEMS sets the number), the program's query
# manager reads the answer within its cap, and the page is filled from it and scrolled from top to
# bottom. Printed beside the targets: the time from the answer's last byte to the filled page (target
# under 1 s), the longest event-loop stall in that time (the answer's reading included), and the longest
# event-loop stall while scrolling (target: none over 100 ms).
# Not a test. Usage: bench/download_list.sh [build folder]
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$HERE/build}" && pwd)
probe="$build/tests/lorix_bench_download_list"
[ -x "$probe" ] || { echo "build the tests first (lorix_bench_download_list)" >&2; exit 1; }
items=${ITEMS:-5000}

work=$(mktemp -d /tmp/lorix-download-list-XXXXXX)
server_pid=
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

source "$HERE/bench/content_list_server.sh"
start_content_list_server "$work" "$items"

mkdir -p "$work/home" "$work/config" "$work/data" "$work/tmp"
result=$(HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMP="$work/tmp" \
    QT_QPA_PLATFORM=offscreen "$probe" "$content_address" bench@example.com bench)
echo "$result"
value() { sed -n "s/.*$1=\([0-9-]*\).*/\1/p" <<<"$result"; }
printf '%-52s %10s %10s\n' "" measured target
printf '%-52s %8s ms %8s ms\n' "answer to filled page ($items items, $(value answer_bytes) bytes)" \
    "$(value filled_ms)" "< 1000"
printf '%-52s %8s ms %8s ms\n' "  the program's processor time in it" "$(value filled_cpu_ms)" "-"
printf '%-52s %8s ms %8s ms\n' "longest stall from query to filled page" "$(value loading_stall_ms)" "-"
printf '%-52s %8s ms %8s ms\n' "  the GUI thread's own time in it" "$(value loading_stall_cpu_ms)" "-"
printf '%-52s %8s ms %8s ms\n' "longest stall while scrolling" "$(value worst_stall_ms)" "<= 100"
