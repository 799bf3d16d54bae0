#!/usr/bin/env bash
# The device's registry (ZORIVAN/updates.xml) and the back end's peak memory when a large package is
# installed again and again onto the same device, as a user repeats an installation:
#   - a package of 40,000 small files without digests whose device paths make its registry entry about
#     11.3 MB (282 bytes a file), its install description about 21 MB of text; the device's registry
#     holds one small entry of another content ("Europe West") before the first run;
#   - the package installed, then installed again twice: the registry must keep one entry of it and the
#     other content's entry, each run ending 1010;
#   - version 2 of the package (update 0, so both versions stay registered), then version 3, whose entry
#     would take the registry past the 32 MiB that the back end reads of a device document: that run
#     must end with 1102 (the registry could not be kept) and leave the registry as it was;
#   - a registry already past 32 MiB on the device (made here by repeating its entries): an installation
#     must end with 1102 and leave it as it was.
# Every run is INSTALL_PACKAGE as the GUI sends it (shared memory, CheckHashFile="true"), the log off.
# Not a test: it prints each run's result, the registry's size and entries after it, its time and peak
# memory beside the target (the description's text + 64 MiB).
#
# Usage: bench/install_again_registry.sh [build folder] [work folder]   (KEEP=1 keeps the work folder;
#   FILES the number of files, 40000)
set -euo pipefail

build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-bench-XXXXXX)}
files=${FILES:-40000}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/install_helpers.sh"
cli=$(backend_of "$build")
need_time
install_setup
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
registry="$device/ZORIVAN/updates.xml"

echo "making the package of $files files ..." >&2
python3 - "$work" "$files" "$here" <<'PY'
import sys
work, count = sys.argv[1], int(sys.argv[2])
sys.path.insert(0, sys.argv[3])
from install_package import write_hashless_files
# 526 bytes of description a file give device paths of 221 characters: 282 bytes a file in the registry.
text = write_hashless_files(work, 'Content', count, count * 526, versions=(1, 2, 3))
with open(work + '/description.size', 'w') as f:
    f.write(str(text))
PY
target=$(printf '%.1f' "$(echo "$(cat "$work/description.size") / 1048576 + 64" | bc -l)")

other='<update install_location="storage_for_software"><company>Z</company><name>Europe West</name><version>1</version><update>0</update><uninstall>1</uninstall><file><client>ZORIVAN\MAP\EuropeWest.map</client></file></update>'
fresh_device
mkdir -p "$device/ZORIVAN/MAP"
: >"$device/ZORIVAN/MAP/EuropeWest.map"
printf '<?xml version="1.0"?>\n<updates>%s</updates>\n' "$other" >"$registry"

# The registry's size in MB, its entries and whether the other content's entry is still there.
registry_state() {
    python3 - "$registry" <<'PY'
import os, sys, xml.etree.ElementTree as tree
path = sys.argv[1]
root = tree.parse(path).getroot()
names = [u.findtext('name') for u in root.findall('update')]
print('%.1f MB, %d entries (%s), Europe West %s' % (
    os.path.getsize(path) / 1e6, len(names), '+'.join('%s %s' % (n, u.findtext('version'))
                                                       for n, u in zip(names, root.findall('update'))),
    'kept' if 'Europe West' in names else 'GONE'))
PY
}

# install VERSION: one installation onto the device as it stands; prints its row.
install() {
    local document="$work/commands-content.xml" name argument start elapsed status code before
    [ "$1" = 1 ] || document="$work/commands-content-v$1.xml"
    before=$(md5sum <"$registry")
    name="lorix-bench-$$-$RANDOM"
    segment_tool create "$name" "$document"
    argument=$(printf '%s' "$name|$work/usertemp|$work/backup" | base64 -w0)
    start=$(now)
    TMP="$work/tmp" XDG_CONFIG_HOME="$work/config" LORIX_PLATFORM="$work/sim.xml" "${MEASURE_RSS[@]}" \
        "$cli" "$argument" >/dev/null 2>&1 || true
    elapsed=$(echo "$(now) - $start" | bc)
    status=$(segment_tool status "$name" 2>/dev/null || true)
    code=$(printf '%s' "$status" | sed -n 's:.*<exitCode>\([0-9]*\)</exitCode>.*:\1:p' | tail -n 1)
    local unchanged=""
    [ "$before" != "$(md5sum <"$registry")" ] || unchanged=" (unchanged)"
    printf '%s | exit code %s | %s%s | %.2f | %s MiB\n' "$2" "${code:-?}" "$(registry_state)" "$unchanged" \
        "$elapsed" "$(rss_mib)"
}

echo "target: the first five runs 1010, the registry one entry of each version and Europe West kept;"
echo "        version 3 and the run on the oversized registry 1102 with the registry unchanged;"
echo "        every peak < $target MiB (the description's $(cat "$work/description.size") bytes + 64 MiB)"
echo "run | result | registry after it | seconds | peak memory"
install 1 "version 1"
install 1 "version 1 again"
install 1 "version 1 a third time"
install 2 "version 2"
install 3 "version 3"
python3 - "$registry" <<'PY'
import copy, os, sys, xml.etree.ElementTree as tree
path = sys.argv[1]
document = tree.parse(path)
root = document.getroot()
entries = root.findall('update')
version = 10
while os.path.getsize(path) <= (32 << 20):
    for entry in entries:
        repeated = copy.deepcopy(entry)
        repeated.find('version').text = str(version)
        root.append(repeated)
        version += 1
    document.write(path, encoding='utf-8', xml_declaration=True)
PY
echo "registry made larger than 32 MiB: $(registry_state)"
install 1 "version 1 onto it"
