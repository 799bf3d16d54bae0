#!/usr/bin/env bash
# The GUI's responsiveness while the back end works: the longest stall of the event loop (a 10 ms
# timer's worst lateness) while the progress monitor follows
#   1. an installation by the real LorixCLI (one map package, progress reported every second), and
#   2. the fake back end answering GET_INFO for a device with 2,000 maps (polled every 50 ms),
# printed side by side with the target (no stall over 100 ms), and the pages of long device lists
#   3. File > Recorded tracks with 20,000 tracks on the device (TRACKS sets the number), and
#   4. the POI-Manager with 20,000 POI files, each with its icon (POIS sets the number),
# each opened as in the program with the real LorixCLI and scrolled from top to bottom, printed beside
# their targets (no stall over 100 ms, the page within 1 s of the back end's answer, the resident
# memory growing by less than 100 MB); then the backup page and the contacts feed (see
# backup_and_contacts_cases below), the pages that show long notes (notes_cases), a content item with a
# long name (names_cases) and a fast wheel over the four long lists (wheel_cases). Not a test.
# The pages' windows are real X windows on a virtual screen (Xvfb), and their stall is also taken from
# outside, as the user and the window manager meet it: another process (lorix_bench_window_ping) sends
# the window the window manager's ping every 20 ms and times each answer; the longest answer over the
# work is the "window held" figure, beside the event loop's own ("in-process").
# Usage: bench/event_loop_stall.sh [build folder]   (MAP_MB sets the package size, default 768;
#        ONLY=monitor runs the install and GET_INFO alone, ONLY=pages the device lists' cases, ONLY=backups
#        the backup page and the feed, ONLY=notes the long notes' cases, ONLY=names a long name from the
#        server, ONLY=wheel the fast wheel over the four long lists; LOG=1 runs every case with the GUI's
#        log on at its detailed level, as an app.xml beside the program turns it on, and adds the entries
#        each run logged as log_entries=; BUSY_DISK=1 keeps the disk of the work folder busy all along, see
#        busy_disk below)
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$HERE/build}" && pwd)
source "$HERE/bench/map_device.sh"
cli=$(backend_of "$build")
probe="$build/tests/lorix_bench_event_loop"
fake="$build/tests/lorix_fake_backend"
pinger="$build/tests/lorix_bench_window_ping"
[ -x "$probe" ] && [ -x "$fake" ] && [ -x "$pinger" ] ||
    { echo "build the tests first (lorix_bench_event_loop, lorix_fake_backend, lorix_bench_window_ping)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "the bench needs Xvfb" >&2; exit 1; }
map_mb=${MAP_MB:-768}

work=$(mktemp -d /tmp/lorix-stall-XXXXXX)
xvfb=""
server_pid=""
# KEEP=1 keeps the work folder (the pinger's logs ping-*, beside the turns LORIX_BENCH_TRACE=1 prints).
busy=""
trap '[ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true; [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true; [ -z "$busy" ] || { kill "$busy" 2>/dev/null; wait "$busy" 2>/dev/null; } || true; [ -n "${KEEP:-}" ] && echo "kept $work" >&2 || rm -rf "$work"' EXIT
# The GUI's settings and folders of a fresh user, and the program tree of the build.
mkdir -p "$work/home" "$work/config" "$work/data" "$work/tmp"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMP="$work/tmp"
export LORIX_PROGRAM_DIR="$build/bin" LORIX_SECRET_STORE=file QT_QPA_PLATFORM=offscreen

# LOG=1: a program tree of the build's whose etc/Lorix/app.xml switches the log and its detailed level
# on (the action log and the page log: every row shown, click and page writes an entry). Each program
# first logs LOG_FILL_KIB (512) KiB of entries of 16,000 characters, as a log that has been written for a
# while stands: a file goes on in the next one at 1 MiB, so half of that is its length on average.
if [ -n "${LOG:-}" ]; then
    export LORIX_BENCH_LOG_FILL_KIB=${LOG_FILL_KIB:-512}
    program="$work/program"
    mkdir -p "$program/bin" "$program/share" "$program/etc/Lorix"
    ln -s "$build/bin/"* "$program/bin/"
    ln -s "$build/share/Lorix" "$program/share/Lorix"
    cp -R "$build/etc/Lorix/." "$program/etc/Lorix/"
    printf '<config><logfile>true</logfile><detailedGUIlogging>true</detailedGUIlogging></config>\n' \
        >"$program/etc/Lorix/app.xml"
    export LORIX_PROGRAM_DIR="$program/bin"
fi
# BUSY_DISK=1: another program keeps the disk busy beside every case: dd writes 64 MiB into a file of the
# work folder (on the disk of the logs) in blocks of 256 KiB, each written through to the disk before the
# next (oflag=dsync), over and over until the bench ends.
if [ -n "${BUSY_DISK:-}" ]; then
    (
        trap '[ -z "${dd:-}" ] || kill "$dd" 2>/dev/null; exit 0' TERM
        while :; do
            dd if=/dev/zero of="$work/busy-disk" bs=256k count=256 oflag=dsync conv=notrunc status=none &
            dd=$!
            wait "$dd" || true
        done
    ) &
    busy=$!
fi

# A virtual screen of its own for the pages' windows (the first free display number).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=":$(head -n 1 "$work/display")"

# probed TAG PROGRAM ARGS...: runs a program of the bench on the virtual screen while the pinger follows
# its window, and prints the program's last line with the window's longest answer to a ping sent within
# the span the program marks (from_ns, to_ns) added as outside_ms=, and the number of pings in the span.
probed() {
    local tag=$1
    shift
    local log="$work/ping-$tag" ready="$work/pinged-$tag" out="$work/out-$tag" status=0
    rm -f "$log" "$ready"
    # Each run's GUI logs are its own.
    find "$work" -path '*/ZORIVAN Lorix/logs/*' -type f -delete
    env DISPLAY="$display" QT_QPA_PLATFORM=xcb LORIX_BENCH_PINGED="$ready" "$@" >"$out" &
    local pid=$!
    DISPLAY="$display" "$pinger" "$pid" "$log" "$ready" &
    local follower=$!
    wait "$pid" || status=$?
    wait "$follower" || true
    local line
    line=$(tail -n 1 "$out")
    [ -z "${LOG:-}" ] || line="$line log_entries=$(find "$work" -path '*/ZORIVAN Lorix/logs/*' -name 'Lorix_*.xml' \
        -exec cat {} + | grep -c '^ <_')"
    [ -s "$log" ] || echo "end 0" >"$log"
    awk -v line="$line" '
        BEGIN { from = line; sub(/.*from_ns=/, "", from); sub(/ .*/, "", from)
                to = line; sub(/.*to_ns=/, "", to); sub(/ .*/, "", to) }
        $1 == "end" { next }
        { sent[NR] = $1; answered[NR] = $2 }
        END {
            # A ping still unanswered when the span ends (the program quits after its work) counts to there.
            for (i in sent) {
                if (sent[i] < from || sent[i] > to) continue
                held = (answered[i] < 0 || answered[i] > to ? to : answered[i]) - sent[i]
                if (held > worst) worst = held
                ++count
            }
            printf "%s outside_ms=%d pings=%d\n", line, worst / 1e6 + 0.5, count
        }' "$log"
    return "$status"
}

# field_of RESULT NAME: the number NAME=... of a program's result line.
field_of() { sed -n "s/.*$2=\([0-9-]*\).*/\1/p" <<<"$1"; }

# 3. and 4. The pages of the device's files: a device whose Tracks and MyPOIs folders are full, made once
# in $work/pages (its simulation file sim.xml).
make_device_files() {
    local pages="$work/pages" tracks=${TRACKS:-20000} pois=${POIS:-20000}
    [ -s "$pages/sim.xml" ] && return 0
    echo "making a device with $tracks tracks and $pois POI files ..." >&2
    mkdir -p "$pages/internal/ZORIVAN/Tracks" "$pages/internal/ZORIVAN/MyPOIs"
    python3 - "$pages/internal/ZORIVAN" "$tracks" "$pois" <<'PY'
import os, struct, sys, zlib
folder, tracks, pois = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def png(width, height):
    rows = b"".join(b"\0" + b"\x20\x80\xc0" * width for _ in range(height))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
small, large = png(20, 12), png(60, 30)
for i in range(tracks):
    with open(os.path.join(folder, "Tracks", "%s_%05d.kml" % ("2026-12-14_10-30", i)), "w") as out:
        out.write("<kml>%d</kml>\n" % i)
for i in range(pois):
    name = os.path.join(folder, "MyPOIs", "Places %05d" % i)
    with open(name + ".csv", "w") as out:
        out.write("".join("10.%d;53.%d;place %d\n" % (j, j, j) for j in range(1 + i % 5)))
    # One icon in ten is larger than the device shows: the list's reading reduces it.
    with open(name + ".png", "wb") as out:
        out.write(large if i % 10 == 0 else small)
PY
    cat >"$pages/sim.xml" <<XML
<platform><drive letter="E" root="$pages/internal" label="NAVI" serial="1A2B3C4D"/></platform>
XML
}
device_files_pages() {
    local pages="$work/pages" tracks=${TRACKS:-20000} pois=${POIS:-20000}
    make_device_files
    local case result
    printf '%-36s %16s %10s %19s %26s %10s %16s %10s\n' "page" "answer to page" "target" \
        "window held" "in-process (own CPU)" "target" "memory growth" "target"
    for case in tracks pois; do
        result=$(probed "$case" env LORIX_PLATFORM="$pages/sim.xml" "$probe" "$case")
        field() { sed -n "s/.*$1=\([0-9.-]*\).*/\1/p" <<<"$result"; }
        printf '%-36s %13s ms %10s %16s ms %11s ms (%4s ms CPU) %10s %13s MB %10s\n' \
            "$([ "$case" = tracks ] && echo "Recorded tracks, $tracks tracks" || echo "POI-Manager, $pois POI files")" \
            "$(field answer_to_page_ms)" "< 1000 ms" "$(field outside_ms)" "$(field worst_stall_ms)" \
            "$(field stall_cpu_ms)" "<= 100 ms" "$(field resident_growth_mb)" "< 100 MB"
        printf '  %s\n' "$result" >&2
    done
}
# The runs followed by the progress monitor, its views drawing nothing, beside a window of the same
# event loop.
monitor_cases() {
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
    install=$(probed install env LORIX_PLATFORM="$work/sim.xml" "$probe" 7 "$work/commands-map.xml" "$cli" \
        "$work/usertemp" "$work/backup")

    # 2. GET_INFO of a device with 2,000 maps: the real back end's answer, played by the fake back end.
    echo "reading the answer of a device with 2,000 maps ..." >&2
    make_map_device "$work/maps" 2000 1
    run_getinfo "$cli" "$work/maps"
    answer=$(find "$work/maps/tmp" -name 'ud_LorixCLI.xml' -print -quit)
    [ -n "$answer" ] || { echo "no GET_INFO answer" >&2; exit 1; }
    {
        echo "sleep 300"
        printf 'write %s\n' "$(tr -d '\n\r' <"$answer")"
        echo "sleep 1000"
        echo "exit 0"
    } >"$work/fake-script"
    printf '<CommandSequence><Command CommandName="GET_INFO"/></CommandSequence>' >"$work/getinfo.xml"
    getinfo=$(probed getinfo env LORIX_FAKE_BACKEND_SCRIPT="$work/fake-script" "$probe" 1 "$work/getinfo.xml" "$fake" \
        "$work/usertemp" "$work/backup")

    stall() { sed -n 's/.*longest stall \([0-9]*\) ms.*/\1/p' <<<"$1"; }
    outside() { sed -n 's/.*outside_ms=\([0-9]*\).*/\1/p' <<<"$1"; }
    printf '%-44s %14s %14s %10s\n' "run followed by the progress monitor" "window held" "in-process" "target"
    printf '%-44s %11s ms %11s ms %10s\n' "INSTALL_PACKAGE, $map_mb MiB map (LorixCLI)" "$(outside "$install")" \
        "$(stall "$install")" "<= 100 ms"
    printf '%-44s %11s ms %11s ms %10s\n' "GET_INFO answer, 2,000 maps (fake back end)" "$(outside "$getinfo")" \
        "$(stall "$getinfo")" "<= 100 ms"
    printf '  install: %s\n  get info: %s (answer %s bytes)\n' "$install" "$getinfo" "$(wc -c <"$answer")"
}

# ---- the backup page and the contacts feed ----
# 3. Backup & Restore with BACKUPS (2,000) backups on the PC, each of three files, listed by the real
#    back end: with a device without software (every backup listed) and with a device of their type (its
#    one backup listed). 4. The web account import whose feed holds FEED_ENTRIES (100,030) entries,
#    FEED_ADDRESSES (30) of them with an address, about 13.6 MB, from the stand-in services.
# Printed: the longest time the window took to answer a ping over the whole run (window held) beside the
# event loop's own longest stall (in-process), the time from the back end's end (the feed's answer) to
# the painted page (the addresses queued), the growth of resident memory from before the run to after
# it and, for the feed, the growth of its peak over the run.
# The backups, made once in the backup folder of the user of $work/pages; "${backups_bench[@]}" ARGS...
# runs lorix_bench_stall_backups_contacts as that user.
backups_bench=(env HOME="$work/pages/home" XDG_CONFIG_HOME="$work/pages/config" XDG_DATA_HOME="$work/pages/data"
               TMP="$work/pages/tmp" LORIX_PROGRAM_DIR="$LORIX_PROGRAM_DIR" LORIX_SECRET_STORE=file
               "$build/tests/lorix_bench_stall_backups_contacts")
make_backups() {
    local backups=${BACKUPS:-2000} side="$work/pages"
    [ -x "$build/tests/lorix_bench_stall_backups_contacts" ] ||
        { echo "build the tests first (lorix_bench_stall_backups_contacts)" >&2; return 1; }
    [ -d "$side/data/ZORIVAN Lorix/Backup" ] && return 0
    mkdir -p "$side/home" "$side/config" "$side/data/ZORIVAN Lorix/Backup" "$side/tmp"
    echo "making $backups backups ..." >&2
    python3 - "$side/data/ZORIVAN Lorix/Backup" "$backups" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
files = ["ZORIVAN\\version.xml", "ZORIVAN\\updates.xml", "Maps\\Region.map"]
for i in range(count):
    name = "Backup_P5_%04d" % i
    folder = os.path.join(root, name)
    entries = []
    for f in files:
        path = os.path.join(folder, "storage_for_software", *f.split("\\"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as out:
            out.write("x" * 64)
        entries.append('        <File path="storage_for_software\\%s" size="64" hash=""/>\n' % f)
    with open(os.path.join(folder, name + ".xml"), "w") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<BackupContents>\n    <backup>\n'
                  "        <name>%s</name>\n        <brand>ZORIVAN</brand>\n        <platform>P5</platform>\n"
                  "        <version>7.6.0</version>\n        <creationdate>2026-%02d-%02d 10:00</creationdate>\n"
                  "        <size>192</size>\n        <hardwareID></hardwareID>\n        <deviceUID></deviceUID>\n"
                  "        <personalBackup>false</personalBackup>\n        <converted>false</converted>\n"
                  "    </backup>\n    <BackupFiles>\n%s    </BackupFiles>\n</BackupContents>\n"
                  % (name, 1 + i % 12, 1 + i % 28, "".join(entries)))
PY
}
backup_and_contacts_cases() {
    local backups=${BACKUPS:-2000} entries=${FEED_ENTRIES:-100030} addresses=${FEED_ADDRESSES:-30}
    local side="$work/pages"
    make_backups
    local all one feed
    all=$(probed backups-all "${backups_bench[@]}" backups-all)
    one=$(probed backups-one "${backups_bench[@]}" backups-one)

    echo "making a contacts feed of $entries entries ..." >&2
    python3 - "$side/scenario.json" "$entries" "$addresses" <<'PY'
import json, sys
from xml.sax.saxutils import escape, quoteattr
path, count, with_address = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rel = "http://schemas.google.com/g/2005#"
every = max(1, count // max(1, with_address))
entries, places = [], {}
for i in range(count):
    parts = ["<entry><title>Contact %06d</title>" % i]
    parts.append("<gd:phoneNumber rel=%s>+44%04d %06d</gd:phoneNumber>" % (quoteattr(rel + "mobile"), i % 10000, i))
    if i % every == 0 and len(places) < with_address:
        formatted = "%d High Street, Leeds" % (i + 1)
        places[formatted] = {"number": str(i + 1), "street": "High Street", "city": "Leeds", "postal": "LS1",
                             "country": "United Kingdom", "countryShort": "GB"}
        parts.append("<gd:structuredPostalAddress rel=%s><gd:formattedAddress>%s</gd:formattedAddress>"
                     "</gd:structuredPostalAddress>" % (quoteattr(rel + "home"), escape(formatted)))
    parts.append("</entry>")
    entries.append("".join(parts))
body = ("<?xml version='1.0' encoding='UTF-8'?><feed xmlns='http://www.w3.org/2005/Atom' "
        "xmlns:gd='http://schemas.google.com/g/2005'><title>Contacts</title>%s</feed>" % "".join(entries))
json.dump({"feed": {"body": body}, "geocode": places}, open(path, "w"))
PY
    local feed_bytes
    feed_bytes=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["feed"]["body"].encode()))' "$side/scenario.json")
    python3 "$HERE/tests/fakes/google_services.py" --scenario "$side/scenario.json" --log "$side/requests.jsonl" \
        >"$side/port" &
    local server_pid=$!
    for _ in $(seq 1 100); do [ -s "$side/port" ] && break; sleep 0.1; done
    feed=$(probed feed "${backups_bench[@]}" contacts-feed "http://127.0.0.1:$(head -n1 "$side/port")" \
        anna@example.com s3cr3t-Pw) || true
    kill "$server_pid" 2>/dev/null || true

    mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
    row() { # NAME RESULT PAGE_FIELD PAGE_TARGET
        printf '%-52s %8s ms %12s ms (%3s ms CPU) %10s %9s ms %10s %10s %10s\n' "$1" "$(field_of "$2" outside_ms)" \
            "$(field_of "$2" worst_stall_ms)" "$(field_of "$2" stall_cpu_ms)" "<= 100 ms" "$(field_of "$2" "$3")" "$4" \
            "$(mib "$(field_of "$2" rss_growth_kib)")" "$(pk="$(field_of "$2" peak_growth_kib)"; [ -n "$pk" ] && mib "$pk" || echo -)"
    }
    echo
    printf '%-52s %11s %25s %10s %12s %10s %10s %10s\n' "page" "window held" "in-process (own CPU)" "target" \
        "to the page" "target" "memory" "peak"
    row "backups, $backups on the PC, every one listed" "$all" to_page_ms "< 1000 ms"
    row "backups, $backups of the connected device, one listed" "$one" to_page_ms "< 1000 ms"
    row "contacts feed, $entries entries, $(awk -v b="$feed_bytes" 'BEGIN { printf "%.1f MB", b / 1e6 }')" "$feed" \
        feed_to_queued_ms "-"
    printf '%-52s %10s\n' "the feed's peak memory growth over the import" \
        "$(mib "$(field_of "$feed" peak_growth_kib)") (target < 150 MB = 143.1 MiB)"
    echo "(window held: the longest answer to the window manager's ping, sent every 20 ms from outside;"
    echo " in-process: the event loop's longest stall seen by a 10 ms timer, the GUI thread's own CPU time in it;"
    echo " to the page: from the end the monitor reports to the painted page; for the feed, from its answer"
    echo " to its addresses queued, read beside the GUI thread; memory: resident growth from before to after)"
    printf '  backups, all: %s\n  backups, one: %s\n  contacts: %s\n' "$all" "$one" "$feed"
}
# ---- long notes ----
# 5. A server's notes on the two pages that show them in a text box: the selected download's licence box
#    and the result page's notes box, each given one megabyte (1,048,576 characters) in one run without a
#    blank (NOTES_BYTES sets the size; the box shows it up to the notes' cap), painted and scrolled to the
#    end; and the licence box given prose at the notes' cap and a megabyte of prose, and a description of
#    four megabytes of prose wrapped and shown as the selected download's tooltip. Beside them, the boxes'
#    layout alone given the megabyte without a blank as it came (not cut, WHOLE_BYTES), whose time grows
#    with the text's length, and a box of the same place laid out by Qt's own layout given a shorter run
#    (QT_BYTES, default 131,072 characters), as the box was before it had its own: its time grows with
#    the square of the run (1 MB took 37 s).
notes_cases() {
    local notes="$build/tests/lorix_bench_notes"
    [ -x "$notes" ] || { echo "build the tests first (lorix_bench_notes)" >&2; return 1; }
    local bytes=${NOTES_BYTES:-1048576} whole=${WHOLE_BYTES:-1048576} qt=${QT_BYTES:-131072} cap
    cap=$(sed -n 's/^constexpr int kNotesTextCap = \([0-9]*\);.*/\1/p' "$HERE/gui/core/BoundedText.h")
    printf '%-64s %12s %25s %10s\n' "notes shown" "window held" "in-process (own CPU)" "target"
    local row result
    for row in "licence unbroken $bytes" "result unbroken $bytes" "licence prose $cap" "licence prose $bytes" \
        "tooltip prose $((4 * bytes))" "licence-whole unbroken $whole" "licence-qt unbroken $qt"; do
        set -- $row
        result=$(probed "notes-$1-$2-$3" "$notes" "$1" "$2" "$3")
        field() { sed -n "s/.*$1=\([0-9-]*\).*/\1/p" <<<"$result"; }
        printf '%-64s %9s ms %12s ms (%4s ms CPU) %10s\n' \
            "$(case "$1" in licence) echo "licence box" ;; result) echo "result page's notes box" ;;
               tooltip) echo "description as the page's tooltip" ;;
               licence-whole) echo "licence box, not cut (the layout alone)" ;;
               *) echo "Qt's own layout in the licence box's place" ;; esac), $2, $3 characters" \
            "$(field outside_ms)" "$(field worst_stall_ms)" "$(field stall_cpu_ms)" \
            "$(case "$1" in licence-*) echo - ;; *) echo '<= 100 ms' ;; esac)"
        printf '  %s\n' "$result" >&2
    done
}

# ---- a long name from the server ----
# 6. The download page for a content list whose second item has a name (and a description) of NAME_CHARS
#    (4,194,304) characters, as the account server may send it: the program's query manager reads the
#    answer, the page fills its list, then the item's row, the product group page its download button
#    opens and the selected download's page with its name are shown and painted. Printed: the characters
#    of the name as read and as the row, the group page and the selected download show it, and the window's
#    longest answer to a ping from the query to the last page beside the event loop's own longest stall.
names_cases() {
    local lister="$build/tests/lorix_bench_download_list"
    [ -x "$lister" ] || { echo "build the tests first (lorix_bench_download_list)" >&2; return 1; }
    local side="$work/names" content_address chars=${NAME_CHARS:-4194304} result
    mkdir -p "$side"
    source "$HERE/bench/content_list_server.sh"
    start_content_list_server "$side" 4 "$chars"
    result=$(probed names "$lister" "$content_address" bench@example.com bench names) || true
    kill "$server_pid" 2>/dev/null || true
    printf '%-64s %12s %25s %10s\n' "a long name from the server" "window held" "in-process (own CPU)" "target"
    printf '%-64s %9s ms %12s ms (%4s ms CPU) %10s\n' \
        "content item named with $chars characters: list, group page, selected download" \
        "$(field_of "$result" outside_ms)" "$(field_of "$result" worst_stall_ms)" "$(field_of "$result" stall_cpu_ms)" \
        "<= 100 ms"
    echo "(the name as read: $(field_of "$result" name_chars) characters; shown by the row's title, the group page's"
    echo " title and the selected download's subtitle: $(field_of "$result" row_title_chars)," \
        "$(field_of "$result" group_title_chars) and $(field_of "$result" subtitle_chars))"
    printf '  names: %s\n' "$result" >&2
}

# ---- a fast wheel over the long lists ----
# WHEEL_NOTCHES (1,000) wheel notches WHEEL_GAP_MS (8) ms apart, as a free-spinning wheel or a touchpad's
# fling sends them, through the X server (bench/wheel_burst.py) over each long list once its page stands:
# File > Recorded tracks and the POI-Manager of the device above, the backup page with every backup
# listed, and the download page's content list of ITEMS (5,000) items (its purchased tab, three in four).
# Printed: the notches the list took, the row widgets it made meanwhile, the scroll bar's end value, the
# rows then in view without their widget (none expected), the window's longest answer to a ping over the
# burst beside the event loop's own longest stall, and the target.
wheel_cases() {
    local lister="$build/tests/lorix_bench_download_list"
    [ -x "$lister" ] || { echo "build the tests first (lorix_bench_download_list)" >&2; return 1; }
    make_device_files
    make_backups
    local side="$work/wheel" content_address
    mkdir -p "$side"
    source "$HERE/bench/content_list_server.sh"
    start_content_list_server "$side" "${ITEMS:-5000}"
    export LORIX_BENCH_WHEEL="$HERE/bench/wheel_burst.py"
    local notches=${WHEEL_NOTCHES:-1000} gap=${WHEEL_GAP_MS:-8}
    export LORIX_BENCH_WHEEL_NOTCHES=$notches LORIX_BENCH_WHEEL_GAP_MS=$gap
    local tracks pois backups content
    tracks=$(probed tracks-wheel env LORIX_PLATFORM="$work/pages/sim.xml" "$probe" tracks-wheel) || true
    pois=$(probed pois-wheel env LORIX_PLATFORM="$work/pages/sim.xml" "$probe" pois-wheel) || true
    backups=$(probed backups-wheel "${backups_bench[@]}" backups-wheel) || true
    content=$(probed content-wheel "$lister" "$content_address" bench@example.com bench wheel) || true
    kill "$server_pid" 2>/dev/null || true

    row() { # NAME RESULT
        printf '%-40s %9s %10s %9s %12s %8s ms %12s ms (%3s ms CPU) %10s %12s\n' "$1" "$(field_of "$2" notches)" \
            "$(field_of "$2" rows_made)" "$(field_of "$2" end_value)" "$(field_of "$2" rows_in_view_without_widget)" \
            "$(field_of "$2" outside_ms)" "$(field_of "$2" worst_stall_ms)" "$(field_of "$2" stall_cpu_ms)" "<= 100 ms" \
            "$(pick="$(field_of "$2" log_entries)"; echo "${pick:-off}")"
    }
    echo
    printf '%-40s %9s %10s %9s %12s %11s %25s %10s %12s\n' "list, $notches wheel notches $gap ms apart" "notches" \
        "rows made" "end value" "rows w/o row" "window held" "in-process (own CPU)" "target" "log entries"
    row "Recorded tracks, $(field_of "$tracks" rows) tracks" "$tracks"
    row "POI-Manager, $(field_of "$pois" rows) POI files" "$pois"
    row "backups, $(field_of "$backups" rows) listed" "$backups"
    row "content list, $(field_of "$content" rows) purchased items" "$content"
    echo "(notches: those the list took; rows made: the row widgets made over the burst; end value: the scroll"
    echo " bar's; rows w/o row: rows in view without their widget once the list settled; window held: the"
    echo " longest answer to the window manager's ping over the burst; in-process: the event loop's own stall;"
    echo " log entries: those the run's GUI log holds, off without LOG=1)"
    printf '  tracks: %s\n  pois: %s\n  backups: %s\n  content: %s\n' "$tracks" "$pois" "$backups" "$content" >&2
}
case "${ONLY:-}" in
monitor) monitor_cases ;;
pages) device_files_pages ;;
backups) backup_and_contacts_cases ;;
notes) notes_cases ;;
names) names_cases ;;
wheel) wheel_cases ;;
*)
    monitor_cases
    echo
    device_files_pages
    backup_and_contacts_cases
    echo
    notes_cases
    echo
    names_cases
    wheel_cases
    ;;
esac
