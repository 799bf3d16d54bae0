#!/usr/bin/env bash
# Times INSTALL_PACKAGE as the GUI sends it for a POI package: a local package (LocalInstall="1",
# CheckHashFile="true"), a deflated archive of about 5 MiB holding 2,000 CSV files of 0.5 to 15 KB
# (13 MiB unpacked) in 20 folders of 100 (`poi/d00/f0000.csv` ...). The install description is not in
# the archive: it comes in the command, base64 of a zip whose one entry is install.xml, one `file` per
# file with its MD5 in upper case and the client `ZORIVAN\POI\dNN\fNNNN.csv` (updateflag 0, platform
# 0), install_location storage_for_software, uninstall 1. The device's internal drive holds a small
# ZORIVAN/version.xml and ZORIVAN/updates.xml before each run; after it, updates.xml must register all
# 2,000 files (in either separator), or the bench stops.
#
# The other side: `unzip -q -o` of the package into an empty folder, then `md5sum` of the 2,000 files.
# Both sides run one after the other in each round; the medians of the rounds count. Not a test: it
# prints wall time (the back end's with and without the two fixed 200 ms waits of the install phase),
# the CPU time (user + system) of both sides, which a busy machine moves less than the wall time, and
# the back end's peak memory. Targets: at most 1.5 without the waits, under 64 MiB.
#
# Usage: bench/install_gui_shape.sh [build folder] [work folder]
#   ROUNDS the number of rounds (5); KEEP=1 keeps the work folder.
set -euo pipefail

build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-bench-XXXXXX)}
rounds=${ROUNDS:-5}
files=2000
source "$(dirname "${BASH_SOURCE[0]}")/install_helpers.sh"
cli=$(backend_of "$build")
need_time
install_setup

echo "making the package ..." >&2
python3 - "$work" "$files" "$(dirname "${BASH_SOURCE[0]}")" <<'PY'
import sys
work, count = sys.argv[1], int(sys.argv[2])
sys.path.insert(0, sys.argv[3])
from install_package import write_poi_csv_files
write_poi_csv_files(work, 'Poi', count, 20, 13 * 1024)
PY
package="$work/packages/poi.zip"
command="$work/commands-poi.xml"

# The device as the GUI finds it: its version description and a registry of two packages whose files
# are there.
fresh_device() {
    rm -rf "$device"
    mkdir -p "$device/ZORIVAN/MAP" "$device/ZORIVAN/Voices"
    cat >"$device/ZORIVAN/version.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<config><software><brand>ZORIVAN</brand><platform>NX4</platform><version>5.2</version></software><map><name>Europe</name><company>MapHouse</company><version>2024.03</version></map></config>
XML
    cat >"$device/ZORIVAN/updates.xml" <<'XML'
<?xml version="1.0"?>
<updates>
    <update install_location="storage_for_software">
        <company>MapHouse</company>
        <name>Europe</name>
        <version>2024.03</version>
        <update>0</update>
        <uninstall>1</uninstall>
        <file>
            <client>ZORIVAN\MAP\europe.map</client>
        </file>
    </update>
    <update install_location="storage_for_software">
        <company>ZORIVAN</company>
        <name>Voices</name>
        <version>1.0</version>
        <update>0</update>
        <uninstall>1</uninstall>
        <file>
            <client>ZORIVAN\Voices\english.wav</client>
        </file>
    </update>
</updates>
XML
    head -c 65536 /dev/zero >"$device/ZORIVAN/MAP/europe.map"
    head -c 4096 /dev/zero >"$device/ZORIVAN/Voices/english.wav"
    sync
}

# cpu_of REPORT: user + system seconds of a /usr/bin/time -f '%U %S' report.
cpu_of() { awk 'END { printf "%.3f", $1 + $2 }' "$1"; }

time_tools() { # prints "wall cpu"
    local target="$work/unpacked" start wall
    rm -rf "$target"
    mkdir -p "$target"
    sync
    start=$(now)
    /usr/bin/time -f '%U %S' -o "$work/tools.time" bash -c \
        'unzip -q -o "$1" -d "$2" && find "$2" -type f -print0 | xargs -0 md5sum >/dev/null' _ "$package" "$target"
    wall=$(echo "$(now) - $start" | bc)
    echo "$wall $(cpu_of "$work/tools.time")"
}

time_backend() { # [PREFIX...]: prints "wall cpu"
    local wall registered
    wall=$(time_install "$command" /usr/bin/time -f '%U %S' -o "$work/backend.time" "$@") || exit 1
    registered=$(grep -c 'ZORIVAN[\\/]POI[\\/]d[0-9]*[\\/]f[0-9]*\.csv' "$device/ZORIVAN/updates.xml" || true)
    [ "$registered" -eq "$files" ] ||
        { echo "updates.xml registers $registered of the $files files" >&2; exit 1; }
    echo "$wall $(cpu_of "$work/backend.time")"
}

# One untimed round each, so that both sides start from the same page cache.
time_tools >/dev/null
time_backend >/dev/null

tools_wall=() tools_cpu=() backend_wall=() backend_cpu=() round_ratios=()
for round in $(seq "$rounds"); do
    read -r tw tc < <(time_tools)
    read -r bw bcpu < <(time_backend)
    tools_wall+=("$tw") tools_cpu+=("$tc") backend_wall+=("$bw") backend_cpu+=("$bcpu")
    round_ratios+=("$(ratio "$(echo "$bw - $waits" | bc -l)" "$tw")")
    printf 'round %d: tools %.3f s (cpu %.3f s), INSTALL_PACKAGE %.3f s (cpu %.3f s), ratio w/o waits %s\n' \
        "$round" "$tw" "$tc" "$bw" "$bcpu" "${round_ratios[-1]}" >&2
done
time_backend "${MEASURE_RSS[@]}" >/dev/null
rss=$(rss_mib)

tw=$(printf '%s\n' "${tools_wall[@]}" | median)
tc=$(printf '%s\n' "${tools_cpu[@]}" | median)
bw=$(printf '%s\n' "${backend_wall[@]}" | median)
bcpu=$(printf '%s\n' "${backend_cpu[@]}" | median)
printf 'package: %.1f MiB unpacked, a deflated archive of %.1f MiB; %d rounds, medians; load %s\n' \
    "$(python3 -c 'import sys, zipfile; print(sum(i.file_size for i in zipfile.ZipFile(sys.argv[1]).infolist()) / 1048576)' "$package")" \
    "$(echo "$(stat -c %s "$package") / 1048576" | bc -l)" "$rounds" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %12s %16s %8s %16s\n' "" "unzip+md5sum" "INSTALL_PACKAGE" "ratio" "ratio w/o waits"
printf '%-34s %10.3f s %14.3f s %8s %16s\n' "wall time" "$tw" "$bw" "$(ratio "$bw" "$tw")" \
    "$(ratio "$(echo "$bw - $waits" | bc -l)" "$tw")"
printf '%-34s %10.3f s %14.3f s %8s\n' "CPU time (user + system)" "$tc" "$bcpu" "$(ratio "$bcpu" "$tc")"
printf 'median of the rounds'"'"' own ratios w/o waits: %s; max RSS %s MiB\n' \
    "$(printf '%s\n' "${round_ratios[@]}" | median)" "$rss"
[ -n "${KEEP:-}" ] || rm -rf "$work"
