#!/usr/bin/env bash
# The download page with a long content list: the stand-in account server answers GET_CONTENT_LIST with
# 5,000 items of three packages each (ITEMS sets the number), and the page is filled from that answer
# and scrolled from top to bottom. Printed beside the targets: the time from the answer to the filled
# page (target under 1 s) and the longest event-loop stall while scrolling (target: none over 100 ms).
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

# The scenario: one account and a content list of purchased and free items with three packages each.
python3 - "$work/scenario.json" "$items" <<'PY'
import json, sys
path, count = sys.argv[1], int(sys.argv[2])
def package(pid, name, required, size):
    return ("<downloadPackage><id>%s</id><name>%s</name><description>%s package</description>"
            "<required>%s</required><fileSize>%d</fileSize><fileSizeUncompressed>%d</fileSizeUncompressed>"
            "<md5>0123456789abcdef0123456789abcdef</md5><installXML>&lt;install/&gt;</installXML>"
            "</downloadPackage>" % (pid, name, name, required, size // 2, size))
items = []
for i in range(count):
    purchased = "true" if i % 4 else "false"
    items.append(
        "<contentItem><id>C%d</id><productKeys><productKey>PK-C%d</productKey></productKeys>"
        "<name>Map %05d</name><description>Roads, addresses and points of interest of region %d.[BR]"
        "Updated every quarter with new roads and speed limits for the whole region.</description>"
        "<price>0.00</price><currency>EUR</currency><contentVersion>2012.1</contentVersion>"
        "<displayVersion>2012.1</displayVersion><purchased>%s</purchased><map>true</map>"
        "<subscription>false</subscription><downloadPackages>%s%s%s</downloadPackages>"
        "<purchaseDate>2012-%02d-01T10:00:00</purchaseDate><releaseDate>2012-01-01</releaseDate></contentItem>"
        % (i, i, i, i, purchased, package("P%da" % i, "base %d" % i, "true", 350 * 1048576),
           package("P%db" % i, "north %d" % i, "false", 120 * 1048576),
           package("P%dc" % i, "south %d" % i, "false", 90 * 1048576), 1 + i % 12))
payload = "<contentList><contentItems>%s</contentItems><categoryItems/><additionalContent/></contentList>" % "".join(items)
json.dump({"accounts": [{"email": "bench@example.com", "password": "bench"}],
           "getContentList": {"payload": payload}}, open(path, "w"))
PY

python3 "$HERE/tests/fakes/account_server.py" --scenario "$work/scenario.json" --log "$work/requests.jsonl" \
    >"$work/port" &
server_pid=$!
for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -n1 "$work/port")

mkdir -p "$work/home" "$work/config" "$work/data" "$work/tmp"
result=$(HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMP="$work/tmp" \
    QT_QPA_PLATFORM=offscreen "$probe" "http://127.0.0.1:$port/lorix/client" bench@example.com bench)
echo "$result"
filled=$(sed -n 's/.*filled_ms=\([0-9-]*\).*/\1/p' <<<"$result")
stall=$(sed -n 's/.*worst_stall_ms=\([0-9-]*\).*/\1/p' <<<"$result")
printf '%-40s %10s %10s\n' "" measured target
printf '%-40s %8s ms %8s ms\n' "answer to filled page ($items items)" "$filled" "< 1000"
printf '%-40s %8s ms %8s ms\n' "longest stall while scrolling" "$stall" "<= 100"
