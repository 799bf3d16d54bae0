#!/usr/bin/env bash
# What it costs that an installation acts on the room that is there: INSTALL_PACKAGE of a local package of
# 40,000 small files (1 to 4 KiB, 40 folders) that replace the device's copies of the same names, onto a
# real file system (a tmpfs of the bench's own, in a mount namespace of its own) whose free room is what
# the space check asks for, to the page: the margin, every file with its rounding allowance, less the
# copies it replaces. There the installation measures the storage's free room (statvfs) once the
# removals are done, and again whenever what it wrote since leaves too little of it; with nothing held open
# that is one or two measurements per installation.
#
# It prints, side by side, the installation's wall and processor time with the build given (now) and, with
# BEFORE, with the build of the tree before the change being weighed, whatever that build measures (in the
# round that brought the measurement, one that measured nothing; in the rounds since, one that measures as
# well), the statfs calls each makes (strace -c), and what one statvfs costs here, so that the cost of one
# measurement per replaced file (a device so tight that every file waits for its own copy's room) reads
# off for 40,000 files. Not a test.
#
# Usage: [BEFORE=<build folder of the tree before>] bench/install_measured_room.sh [build folder] [work folder]
#   FILES the file count (40000); ROUNDS the number of timed runs of each build (5; medians); KEEP=1 keeps
#   the work folder. Needs root or user namespaces (for the tmpfs), python3, /usr/bin/time and, for the
#   calls, strace.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# The tmpfs is the bench's own: the whole bench runs in a mount namespace of its own.
if [ -z "${LORIX_BENCH_IN_NAMESPACE:-}" ]; then
    owns=(--mount)
    [ "$(id -u)" = 0 ] || owns=(--mount --map-root-user)
    LORIX_BENCH_IN_NAMESPACE=1 exec unshare "${owns[@]}" --propagation private "$0" "$@"
fi

build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-bench-XXXXXX)}
files=${FILES:-40000}
rounds=${ROUNDS:-5}
source "$here/install_helpers.sh"
cli=$(backend_of "$build")
need_time
before=""
[ -z "${BEFORE:-}" ] || before=$(backend_of "$BEFORE")
install_setup
[ -n "${KEEP:-}" ] || trap 'umount "$device" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$device"
mount -t tmpfs -o size=4g lorix-bench "$device"

make_small_files Tight "$files" 4 40 'ZORIVAN/Tight/d%02d/f%05d.dat'
command="$work/commands-tight.xml"
# The check after the installation is the user's choice; this one measures the installation itself.
sed -i 's/CheckHashFile="true"/CheckHashFile="false"/' "$command"
mkdir -p "$work/old"
unzip -q -o "$work/packages/tight.zip" -d "$work/old"

# The device anew (time_install makes it before each run), with the user's copies of every file the package
# replaces, its free room brought to the edge: the tmpfs made as large as what stands on it and the room
# the space check asks for, to the page.
fresh_device() {
    find "$device" -mindepth 1 -delete
    mkdir -p "$device/ZORIVAN"
    printf '<config><software><version>1</version></software><contents/></config>\n' >"$device/ZORIVAN/version.xml"
    cp -r "$work/old/ZORIVAN/." "$device/ZORIVAN/"
    local size
    size=$(python3 - "$device" "$work/old/ZORIVAN" <<'PY'
import os, sys
device, old = sys.argv[1], sys.argv[2]
margin, unit = 10485760, 32768
need = given = 0
for folder, _, names in os.walk(old):
    for name in names:
        size = os.path.getsize(os.path.join(folder, name))
        need += size + unit - size % unit
        given += size
space = os.statvfs(device)
used = (space.f_blocks - space.f_bfree) * space.f_frsize
# The free room the check asks for, with the page the pending-action record will take.
wanted = margin + need - given + space.f_frsize
print((used + wanted + space.f_frsize - 1) // space.f_frsize * space.f_frsize)
PY
)
    mount -o remount,size="$size" "$device"
    sync
}

# The back end's processor time (user and system) of a run prefixed with "${MEASURE_CPU[@]}".
MEASURE_CPU=(/usr/bin/time -f "%U %S" -o "$work/cpu")
cpu_seconds() { awk '{ print $1 + $2 }' "$work/cpu"; }

# statfs_calls: the statfs and fstatfs calls of one installation (strace -c), or "-".
statfs_calls() {
    command -v strace >/dev/null || { echo "-"; return; }
    time_install "$command" strace -f -c -e trace=statfs,fstatfs -o "$work/calls" >/dev/null
    awk '$NF == "statfs" || $NF == "fstatfs" { n += $4 } END { print n + 0 }' "$work/calls"
}

# The sides take turns, round by round, so that a machine that gets busier or quieter moves both alike.
sides=(now)
[ -z "$before" ] || sides+=(before)
declare -A backend_of_side=([now]=$cli [before]=$before) walls=() cpus=() calls=()
for side in "${sides[@]}"; do
    cli=${backend_of_side[$side]}
    time_install "$command" >/dev/null # untimed: both start from the same page cache
    calls[$side]=$(statfs_calls)
done
for _ in $(seq "$rounds"); do
    for side in "${sides[@]}"; do
        cli=${backend_of_side[$side]}
        walls[$side]+="$(time_install "$command" "${MEASURE_CPU[@]}") "
        cpus[$side]+="$(cpu_seconds) "
    done
done
# What one measurement costs on this storage: the mean of 40,000 of them.
per_call=$(python3 - "$device" <<'PY'
import os, sys, time
start = time.perf_counter()
for _ in range(40000):
    os.statvfs(sys.argv[1])
print('%.2f' % ((time.perf_counter() - start) / 40000 * 1e6))
PY
)

median_of() { printf '%s\n' $1 | median; }
echo "INSTALL_PACKAGE of $files files replacing the device's copies, free room at the check's edge (tmpfs);"
echo "medians of $rounds rounds, the sides taking turns"
printf '%-8s %12s %12s %14s\n' "build" "wall s" "CPU s" "statfs calls"
for side in "${sides[@]}"; do
    printf '%-8s %12.2f %12.2f %14s\n' "$side" "$(median_of "${walls[$side]}")" "$(median_of "${cpus[$side]}")" \
        "${calls[$side]}"
done
if [ -n "$before" ]; then
    echo "ratio now / before: wall $(ratio "$(median_of "${walls[now]}")" "$(median_of "${walls[before]}")")," \
        "CPU $(ratio "$(median_of "${cpus[now]}")" "$(median_of "${cpus[before]}")")"
fi
echo "one statvfs here: $per_call µs; one per replaced file would add $(echo "scale=1; $per_call * $files / 1000" | bc) ms"
