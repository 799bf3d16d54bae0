#!/usr/bin/env bash
# The back end's peak memory while it reads the install description of a CHECK_SIZE command (the reader
# every package command shares), for the three shapes its limit was chosen from:
#   - a map's description: one update for the card, files without digests, 19.3 MiB of text that a
#     deflating packer stores in an archive of about 1.36 MB (about fifteen to one);
#   - a removal list of the same kind: 23.2 MiB of text, an archive of about 1.64 MB;
#   - an archive of about a megabyte that would inflate to 1 GiB (zeros behind "<install><!--").
# The first two must be read (exit code 0), the third refused with 1030 once the limit (40,000,000 bytes:
# twenty to one of the readers' 2,000,000-byte archive bound) is inflated, with the peak under 128 MiB.
# Not a test: it prints each run's result, time and peak memory beside the target.
#
# Usage: bench/install_description_memory.sh [build folder] [work folder]   (KEEP=1 keeps the folder)
set -euo pipefail

build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-bench-XXXXXX)}
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"
cli=$(backend_of "$build")
need_time
mkdir -p "$work/device/ZORIVAN" "$work/card" "$work/tmp" "$work/usertemp" "$work/backup"
cat > "$work/sim.xml" <<XML
<platform><drive letter="E" root="$work/device" label="NAVI"/><drive letter="F" root="$work/card" label="CARD"/></platform>
XML
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT

echo "making the three command documents ..." >&2
python3 - "$work" <<'PY'
import base64, io, sys, zipfile
work = sys.argv[1]

def description(size):
    head = ('<install><update install_location="storage_for_content"><company>Z</company>'
            '<name>Map</name><version>1</version>')
    parts, total, n, x = [head], len(head), 0, 2463534242
    while total < size:
        x ^= (x << 13) & 0xffffffff; x ^= x >> 17; x ^= (x << 5) & 0xffffffff
        entry = ('<file><local>maps/region_%03d/tile_%06d.dat</local><client>ZORIVAN/Maps/region_%03d/'
                 'tile_%06d_%x.dat</client></file>') % (n // 997, n, n // 997, n, x & 0x3ff)
        parts.append(entry); total += len(entry); n += 1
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

def command(name, data):
    encoded = base64.b64encode(data).decode()
    with open(f'{work}/{name}.xml', 'w') as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<CommandSequence><Command CommandName="CHECK_SIZE" '
                'LocalInstall="0"><StorageCardDriveLetter>' + base64.b64encode(b'E:').decode() +
                '</StorageCardDriveLetter><SecondDriveLetter>' + base64.b64encode(b'F:').decode() +
                '</SecondDriveLetter><PackageSequence><content><fileSize>1000</fileSize>'
                '<fileSizeUncompressed>1000</fileSizeUncompressed><md5>0</md5><url>http://127.0.0.1/x.zip</url>'
                '<name>Map</name><installXML>' + encoded + '</installXML><id>map</id></content>'
                '</PackageSequence></Command></CommandSequence>\n')
    return len(data)

for name, text in (('map', description(int(19.3 * 2 ** 20))), ('removal', description(int(23.2 * 2 ** 20)))):
    print(f'{name}: {len(text)} bytes of text in an archive of {command(name, archive(text))} bytes',
          file=sys.stderr)
print(f'bomb: 1 GiB in an archive of {command("bomb", archive(bomb=1 << 30))} bytes', file=sys.stderr)
PY

echo "shape | result | seconds | peak memory | target"
for name in map removal bomb; do
    argument=$(printf '%s' "$work/$name.xml|$work/usertemp|$work/backup" | base64 -w0)
    start=$(now)
    set +e
    LORIX_PLATFORM="$work/sim.xml" TMP="$work/tmp" "${MEASURE_RSS[@]}" "$cli" "$argument" >/dev/null 2>&1
    set -e
    elapsed=$(echo "$(now) - $start" | bc)
    code=$(sed -n 's:.*<exitCode>\([0-9]*\)</exitCode>.*:\1:p' "$work/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml" 2>/dev/null | tail -n 1)
    rm -f "$work/tmp/ZORIVANLorix_tmp/ud_"*.xml
    want="read (1159: the size check answered)"
    [ "$name" != bomb ] || want="1030, < 128 MiB"
    printf '%s | exit code %s | %.2f | %s MiB | %s\n' "$name" "${code:-?}" "$elapsed" "$(rss_mib)" "$want"
done
