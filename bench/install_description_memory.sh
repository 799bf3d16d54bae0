#!/usr/bin/env bash
# The back end's peak memory while it reads install descriptions, beside its target, for the shapes the
# reader and its limit were measured on:
#   - a package of 75,000 files whose description has no digests: 30 MB of text (400 bytes a file) in
#     an archive of about 1.1 MB. CHECK_SIZE reads it and answers; INSTALL_PACKAGE reads it and installs
#     the package (a local one, 75,000 files of 16 bytes) onto a fresh simulated device, which is timed;
#     so does INSTALL_PACKAGE with the check of the installed files (CheckHashFile, as the GUI sends it),
#     RESTORE_DEVICE with the check, and CHECK_SIZE_RESTORE_DEVICE (answered with 1264).
#     Target: under the text's size plus 64 MiB for each;
#   - the same shape just under the readers' limit: 99,750 files, 39.9 MB of text, installed with and
#     without the check of the installed files, each with the log off and on (an empty log file passed
#     as the fourth field, as the GUI passes it);
#   - a map's description: one update for the card, files without digests, 19.3 MiB of text that a
#     deflating packer stores in an archive of about 1.36 MB (about fifteen to one);
#   - a removal list of the same kind: 23.2 MiB of text, an archive of about 1.64 MB;
#   - the smallest file entries there are (`<file><client>…</client></file>`, 38 bytes each) up to the
#     readers' limit of 40,000,000 bytes: the most records a description can bring;
#   - an archive of about a megabyte that would inflate to 1 GiB (zeros behind "<install><!--"). It must
#     be refused with 1237 (too large) from its archive's directory, before anything is inflated, with the
#     peak under 128 MiB.
# The descriptions that are read must be answered by the size check (1159, 1264) or installed (1010).
# Not a test: it prints each run's result, time and peak memory beside the target.
#
# Usage: bench/install_description_memory.sh [build folder] [work folder]   (KEEP=1 keeps the folder;
#   ONLY="limit map" runs only the shapes named)
set -euo pipefail

build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-bench-XXXXXX)}
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"
cli=$(backend_of "$build")
need_time
device="$work/device"
mkdir -p "$work/card" "$work/tmp" "$work/usertemp" "$work/backup" "$work/packages"
cat > "$work/sim.xml" <<XML
<platform><drive letter="E" root="$device" label="NAVI" free="40000000000" total="64000000000"/><drive letter="F" root="$work/card" label="CARD" free="40000000000" total="64000000000"/><folder path="$work/usertemp" free="40000000000" total="64000000000"/>
<node id="ROOT"><node id="USB\\VID_1D2E&amp;PID_0001\\BENCH">
<node id="USBSTOR\\DISK&amp;VEN_ZORIVAN&amp;PROD_NAVI&amp;REV_1.00\\BENCH&amp;0"><node id="STORAGE\\VOLUME\\1&amp;E" drive="E"/></node>
<node id="USBSTOR\\DISK&amp;VEN_ZORIVAN&amp;PROD_CARD&amp;REV_1.00\\BENCH&amp;1"><node id="STORAGE\\VOLUME\\1&amp;F" drive="F"/></node>
</node></node></platform>
XML
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT

fresh_device() {
    rm -rf "$device"
    mkdir -p "$device/ZORIVAN"
    printf '<config><software><version>1</version></software><contents/></config>\n' >"$device/ZORIVAN/version.xml"
}

echo "making the command documents and the package ..." >&2
python3 - "$work" <<'PY'
import base64, io, os, sys, zipfile
work = sys.argv[1]

def xorshift(x):
    x ^= (x << 13) & 0xffffffff; x ^= x >> 17; x ^= (x << 5) & 0xffffffff
    return x

def map_description(size):
    head = ('<install><update install_location="storage_for_content"><company>Z</company>'
            '<name>Map</name><version>1</version>')
    parts, total, n, x = [head], len(head), 0, 2463534242
    while total < size:
        x = xorshift(x)
        entry = ('<file><local>maps/region_%03d/tile_%06d.dat</local><client>ZORIVAN/Maps/region_%03d/'
                 'tile_%06d_%x.dat</client></file>') % (n // 997, n, n // 997, n, x & 0x3ff)
        parts.append(entry); total += len(entry); n += 1
    parts.append('</update></install>')
    return ''.join(parts).encode()

def smallest_entries(size):
    head = ('<install><update install_location="storage_for_software"><company>Z</company>'
            '<name>Small</name><version>1</version>')
    tail = '</update></install>'
    parts, total, n = [head], len(head) + len(tail), 0
    while True:
        entry = '<file><client>f/%07d</client></file>' % n
        if total + len(entry) > size:
            break
        parts.append(entry); total += len(entry); n += 1
    parts.append(tail)
    return ''.join(parts).encode()

def package_files(count):
    """Device and archive paths of the 75,000 files, as deep as a content package's folders go."""
    x = 88172645
    for n in range(count):
        x = xorshift(x)
        tail = 'Region_%03d_Germany_Austria_Switzerland/District_%04d/Tiles_Level_%02d/tile_%06d_%04x.dat' % (
            n // 750, n // 75, n % 16, n, x & 0xffff)
        yield ('ZORIVAN\\Content\\Europe\\Central\\Points_Of_Interest\\Restaurants_And_Cafes\\' +
               tail.replace('/', '\\'),
               'content/europe/central/points_of_interest/restaurants_and_cafes/' + tail.lower())

def package_description(files):
    parts = ['<install version="1"><update install_location="storage_for_software" update_size="%d">'
             '<company>Bench</company><name>Large</name><version>1</version><update>0</update>'
             '<uninstall>1</uninstall>' % (16 * len(files))]
    for client, local in files:
        parts.append('<file file_size="16"><local>%s</local><client updateflag="0" platform="0">%s</client>'
                     '</file>' % (local, client))
    parts.append('</update></install>')
    return ''.join(parts).encode()

def archive(text=None, bomb=0):
    out = io.BytesIO()
    level = 9 if bomb else 6
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED, compresslevel=level) as z:
        with z.open('install.xml', 'w', force_zip64=bool(bomb)) as entry:
            if bomb:
                entry.write(b'<install><!--')
                zeros = bytes(1 << 20)
                for _ in range(bomb >> 20):
                    entry.write(zeros)
            else:
                entry.write(text)
    return out.getvalue()

def command(name, kind, data, local=None, size=1000, checked=False):
    encoded = base64.b64encode(data).decode()
    drives = ('<StorageCardDriveLetter>' + base64.b64encode(b'E:').decode() + '</StorageCardDriveLetter>'
              '<SecondDriveLetter>' + base64.b64encode(b'F:').decode() + '</SecondDriveLetter>')
    url = local or 'http://127.0.0.1/x.zip'
    # A restore carries the pending-action text and an index per package.
    restore = 'RESTORE' in kind
    if restore:
        drives += ('<IndicatorFileContent>' + base64.b64encode(b'<pendingAction>restore</pendingAction>').decode()
                   + '</IndicatorFileContent>')
    with open(f'{work}/{name}-{kind}{"-checked" if checked else ""}.xml', 'w') as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<CommandSequence><Command CommandName="%s" '
                'LocalInstall="%d" windows7="0" CheckHashFile="%s">%s<PackageSequence><content><fileSize>%d'
                '</fileSize><fileSizeUncompressed>%d</fileSizeUncompressed><md5>0</md5>%s<url>%s</url>'
                '<name>%s</name><installXML>%s</installXML><id>1</id></content></PackageSequence></Command>'
                '</CommandSequence>\n'
                % (kind, 1 if local else 0, 'true' if checked else 'false', drives, size, size,
                   '<index>1</index>' if restore else '', url, name, encoded))
    return len(data)

def note_size(name, text):
    with open(f'{work}/{name}.text', 'w') as f:
        f.write(str(len(text)))

def write_package(name, count):
    files = list(package_files(count))
    package = os.path.join(work, 'packages', name + '.zip')
    with zipfile.ZipFile(package, 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        for n, (client, local) in enumerate(files):
            z.writestr(local, b'%015d\n' % n)
    text = package_description(files)
    packed = archive(text)
    print(f'{name}: {len(text)} bytes of text in an archive of {len(packed)} bytes', file=sys.stderr)
    note_size(name, text)
    return package, packed

package, packed = write_package('large', 75000)
for kind in ('CHECK_SIZE', 'INSTALL_PACKAGE'):
    command('large', kind, packed, local=package, size=os.path.getsize(package))
# The GUI always asks for the check of the installed files when a download is under 100 MB.
command('large', 'INSTALL_PACKAGE', packed, local=package, size=os.path.getsize(package), checked=True)
command('large', 'CHECK_SIZE_RESTORE_DEVICE', packed, local=package, size=os.path.getsize(package))
command('large', 'RESTORE_DEVICE', packed, local=package, size=os.path.getsize(package), checked=True)
# Just under the readers' limit of 40,000,000 bytes: 99,750 files of 400 bytes of description each.
package, packed = write_package('limit', 99750)
command('limit', 'INSTALL_PACKAGE', packed, local=package, size=os.path.getsize(package))
command('limit', 'INSTALL_PACKAGE', packed, local=package, size=os.path.getsize(package), checked=True)
for name, text in (('map', map_description(int(19.3 * 2 ** 20))),
                   ('removal', map_description(int(23.2 * 2 ** 20))),
                   ('smallest', smallest_entries(40000000))):
    note_size(name, text)
    print(f'{name}: {len(text)} bytes of text in an archive of {command(name, "CHECK_SIZE", archive(text))} '
          'bytes', file=sys.stderr)
print(f'bomb: 1 GiB in an archive of {command("bomb", "CHECK_SIZE", archive(bomb=1 << 30))} bytes',
      file=sys.stderr)
PY
# The target of a description that is read: its text's size and 64 MiB.
target_of() { echo "($(cat "$work/$1.text") / 1048576) + 64" | bc -l; }

echo "shape | command | result | seconds | peak memory | target"
for run in large:CHECK_SIZE large:INSTALL_PACKAGE large:INSTALL_PACKAGE-checked large:CHECK_SIZE_RESTORE_DEVICE \
    large:RESTORE_DEVICE-checked limit:INSTALL_PACKAGE limit:INSTALL_PACKAGE+log limit:INSTALL_PACKAGE-checked \
    limit:INSTALL_PACKAGE-checked+log map:CHECK_SIZE removal:CHECK_SIZE smallest:CHECK_SIZE bomb:CHECK_SIZE; do
    name=${run%%:*} kind=${run#*:} log=""
    [ -z "${ONLY:-}" ] || [[ " $ONLY " == *" $name "* ]] || continue
    if [ "${kind%+log}" != "$kind" ]; then
        kind=${kind%+log}
        : >"$work/log.xml"
        log="|$work/log.xml"
    fi
    fresh_device
    argument=$(printf '%s' "$work/$name-$kind.xml|$work/usertemp|$work/backup$log" | base64 -w0)
    start=$(now)
    set +e
    LORIX_PLATFORM="$work/sim.xml" TMP="$work/tmp" XDG_CONFIG_HOME="$work/config" "${MEASURE_RSS[@]}" \
        "$cli" "$argument" >/dev/null 2>&1
    set -e
    elapsed=$(echo "$(now) - $start" | bc)
    code=$(sed -n 's:.*<exitCode>\([0-9]*\)</exitCode>.*:\1:p' "$work/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml" 2>/dev/null | tail -n 1)
    rm -f "$work/tmp/ZORIVANLorix_tmp/ud_"*.xml
    case $name:$kind in
    bomb:*) want="1237, < 128 MiB" ;;
    *:INSTALL_PACKAGE* | *:RESTORE_DEVICE*) want=$(printf '1010, < %.1f MiB' "$(target_of "$name")") ;;
    *:CHECK_SIZE_RESTORE_DEVICE) want=$(printf '1264, < %.1f MiB' "$(target_of "$name")") ;;
    *) want=$(printf '1159, < %.1f MiB' "$(target_of "$name")") ;;
    esac
    printf '%s | %s%s | exit code %s | %.2f | %s MiB | %s\n' "$name" "$kind" "${log:+ (log on)}" "${code:-?}" \
        "$elapsed" "$(rss_mib)" "$want"
done
