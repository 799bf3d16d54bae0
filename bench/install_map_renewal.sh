#!/usr/bin/env bash
# What it costs that a renewed map takes the place of the user's copy only once whole and checked:
# INSTALL_PACKAGE of a local package whose one file, a map of 512 MiB (its description with the map's
# size and digest), replaces the device's map of the same name and size, on two storages:
#   - nearly full: the space check finds the 10 MB margin and 4 MiB free besides the old map, so the new
#     map cannot stand beside the old one: its entry is read whole (checksum, size, digest) before the old
#     map goes, and then written in its place;
#   - roomy: the storage holds both, so the new map is written beside the old one and renamed over it.
# Each shape runs with the build given (now) and with the build of the tree before (BEFORE, today's: the
# old map removed first, the new one written in its place, nothing read twice), onto a device made anew
# for every run, in shared-memory mode as the GUI starts the back end. Every run must end with 1010 and
# the new map on the device. Each prints its wall time and what the back end read and wrote (the bytes
# it handed to read and write calls, bench/io_of.py), side by side.
#
# Not a test: it prints the medians of both builds and their ratio per shape.
#
# Usage: BEFORE=<build folder of the tree before> bench/install_map_renewal.sh [build folder] [work folder]
#   ROUNDS the number of rounds (3; medians); MIB the map's size (512); KEEP=1 keeps the work folder;
#   CACHE=warm as every bench (timing.sh).
set -euo pipefail

build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-bench-XXXXXX)}
rounds=${ROUNDS:-3}
mib=${MIB:-512}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/install_helpers.sh"
cli=$(backend_of "$build")
before=$(before_backend)
install_setup
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

echo "making the maps of $mib MiB and the package ..." >&2
python3 - "$work" "$mib" "$here" <<'PY'
import hashlib, os, sys, zipfile
work, mib = sys.argv[1], int(sys.argv[2])
sys.path.insert(0, sys.argv[3])
from install_package import write_command
# A map deflates to about half: every 4 KiB, 2 KiB of noise and 2 KiB of a repeated record.
def write_map(path, seed):
    record = (b'%08d' % seed) * 256
    digest = hashlib.md5()
    with open(path, 'wb') as out:
        for _ in range(mib * 256):
            block = os.urandom(2048) + record
            out.write(block)
            digest.update(block)
    return digest.hexdigest()
os.makedirs(os.path.join(work, 'packages'), exist_ok=True)
write_map(os.path.join(work, 'old.map'), 1)
new = os.path.join(work, 'new.map')
digest = write_map(new, 2)
archive = os.path.join(work, 'packages', 'europe.zip')
with zipfile.ZipFile(archive, 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as packed:
    packed.write(new, 'map/europe.map')
length = os.path.getsize(new)
write_command(work, 'Europe', archive, [('ZORIVAN\\MAP\\europe.map', 'map/europe.map', digest, length)])
PY
command="$work/commands-europe.xml"
# The check after the installation is the user's choice; this one measures the installation itself.
sed -i 's/CheckHashFile="true"/CheckHashFile="false"/' "$command"
old_blocks=$(( $(stat -c %b "$work/old.map") * 512 ))
old_size=$(stat -c %s "$work/old.map")
# The margin and 4 MiB besides the old map: what the old map gives back (the smaller of its size and its
# blocks) comes back to the new one.
old_given=$(( old_blocks < old_size ? old_blocks : old_size ))
nearly_full=$(( 10485760 + $(stat -c %s "$work/new.map") + 32768 + 4194304 - old_given ))

# simulate FREE: drive E, with that many free bytes, or its folder's own when empty.
simulate() {
    local free=""
    [ -z "$1" ] || free=" total=\"8000000000\" free=\"$1\""
    cat > "$work/sim.xml" <<XML
<platform><drive letter="E" root="$device" label="NAVI"$free/></platform>
XML
}

# run_install BACKEND: one installation onto a device with the old map; prints "seconds rchar wchar".
run_install() {
    fresh_device
    mkdir -p "$device/ZORIVAN/MAP"
    cp "$work/old.map" "$device/ZORIVAN/MAP/europe.map"
    drop_caches
    local name argument start elapsed status
    name="lorix-bench-$$-$RANDOM"
    segment_tool create "$name" "$command"
    argument=$(printf '%s' "$name|$work/usertemp|$work/backup" | base64 -w0)
    start=$(now)
    TMP="$work/tmp" XDG_CONFIG_HOME="$work/config" LORIX_PLATFORM="$work/sim.xml" \
        python3 "$here/io_of.py" "$work/io" -- "$1" "$argument" >/dev/null || true
    elapsed=$(echo "$(now) - $start" | bc)
    status=$(segment_tool status "$name" 2>/dev/null || true)
    case "$status" in
    *"<exitCode>1010</exitCode>"*) ;;
    *) echo "the installation did not succeed: $status" >&2; exit 1 ;;
    esac
    cmp -s "$work/new.map" "$device/ZORIVAN/MAP/europe.map" || { echo "the new map is not on the device" >&2; exit 1; }
    local wchar rchar
    read -r wchar _ <"$work/io"
    read -r rchar _ < <(sed -n 2p "$work/io")
    echo "$elapsed $rchar $wchar"
}

mib_of() { echo "scale=1; $1 / 1048576" | bc; }

printf '%s\n' "$(cache_note)"
printf '%-12s %-7s %10s %12s %12s\n' "storage" "build" "seconds" "read MiB" "written MiB"
for shape in nearly-full roomy; do
    if [ "$shape" = nearly-full ]; then simulate "$nearly_full"; else simulate ""; fi
    declare -A times=() reads=() writes=()
    for side in before now; do
        backend=$cli
        [ "$side" = now ] || backend=$before
        t_list=() r_list=() w_list=()
        for _ in $(seq "$rounds"); do
            read -r t r w < <(run_install "$backend")
            t_list+=("$t") r_list+=("$r") w_list+=("$w")
        done
        times[$side]=$(printf '%s\n' "${t_list[@]}" | median)
        reads[$side]=$(printf '%s\n' "${r_list[@]}" | median)
        writes[$side]=$(printf '%s\n' "${w_list[@]}" | median)
        printf '%-12s %-7s %10.2f %12s %12s\n' "$shape" "$side" "${times[$side]}" "$(mib_of "${reads[$side]}")" \
            "$(mib_of "${writes[$side]}")"
    done
    printf '%-12s %-7s %10s %12s %12s\n' "$shape" "ratio" "$(ratio "${times[now]}" "${times[before]}")" \
        "$(ratio "${reads[now]}" "${reads[before]}")" "$(ratio "${writes[now]}" "${writes[before]}")"
    unset times reads writes
done
