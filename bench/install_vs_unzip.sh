#!/usr/bin/env bash
# Times INSTALL_PACKAGE (local package, installed files checked by MD5) against `unzip` of the same
# archive to the same folder followed by `md5sum` of every extracted file, for two packages: 2,000 small
# files (a POI-style package) and one 512 MiB map. Not a test: it prints the times and the ratios side
# by side (the target is at most 1.3 for each).
#
# Usage: bench/install_vs_unzip.sh [build folder] [work folder]
#   SMALL_FILES and MAP_MB override the package sizes (defaults 2000 and 512); ROUNDS the number of
#   timed runs of each (default 3, the best counts); KEEP=1 keeps the work folder.
set -euo pipefail

build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-bench-XXXXXX)}
small_files=${SMALL_FILES:-2000}
map_mb=${MAP_MB:-512}
rounds=${ROUNDS:-3}
cli="$build/bin/LorixCLI"
[ -x "$cli" ] || { echo "no $cli: build LorixCLI first" >&2; exit 1; }
cli=$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")

mkdir -p "$work/packages" "$work/tmp" "$work/usertemp" "$work/backup" "$work/config"

# Both packages with their install descriptions (digests included, so the check after the installation
# reads each installed file once, as md5sum does) and their command documents.
echo "making the packages ..." >&2
python3 - "$work" "$small_files" "$map_mb" <<'PY'
import base64, hashlib, io, os, random, sys, zipfile
work, count, map_mb = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
random.seed(7)

def description(name):
    parts = ['<install version="1"><update install_location="storage_for_software" update_size="%d">'
             '<company>Bench</company><name>%s</name><version>1</version><update>0</update>'
             '<uninstall>1</uninstall>' % (sizes[name], name)]
    for client, digest, length in entries[name]:
        parts.append('<file file_size="%d" hash_key="%s"><client updateflag="0">%s</client>'
                     '<local>%s</local></file>' % (length, digest, client, client))
    parts.append('</update></install>')
    return ''.join(parts)

entries, sizes = {}, {}

# 2,000 small files of 1 to 24 KiB, text-like so that they compress as POI data does.
words = [''.join(random.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(random.randint(3, 9)))
         for _ in range(500)]
poi = os.path.join(work, 'packages', 'poi.zip')
entries['Poi'], total = [], 0
with zipfile.ZipFile(poi, 'w', zipfile.ZIP_DEFLATED, compresslevel=6) as archive:
    for i in range(count):
        length = random.randint(1024, 24 * 1024)
        text = ' '.join(random.choice(words) for _ in range(length // 5)).encode()[:length]
        client = 'ZORIVAN/POI/d%02d/p%05d.poi' % (i % 40, i)
        archive.writestr(client, text)
        entries['Poi'].append((client, hashlib.md5(text).hexdigest(), len(text)))
        total += len(text)
sizes['Poi'] = total

# One map of map_mb MiB: already compressed data, as maps are.
mapzip = os.path.join(work, 'packages', 'map.zip')
client = 'ZORIVAN/MAP/europe.map'
digest = hashlib.md5()
with zipfile.ZipFile(mapzip, 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as archive:
    with archive.open(zipfile.ZipInfo(client), 'w', force_zip64=True) as out:
        block = os.urandom(1 << 20)
        for i in range(map_mb):
            chunk = block[i % 7:] + block[:i % 7]
            out.write(chunk)
            digest.update(chunk)
entries['Map'] = [(client, digest.hexdigest(), map_mb << 20)]
sizes['Map'] = map_mb << 20

for name, path in (('Poi', poi), ('Map', mapzip)):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_DEFLATED) as archive:
        archive.writestr('install.xml', description(name))
    installxml = base64.b64encode(buffer.getvalue()).decode()
    with open(path, 'rb') as f:
        md5 = hashlib.md5()
        for piece in iter(lambda: f.read(1 << 20), b''):
            md5.update(piece)
    command = ('<?xml version="1.0" encoding="UTF-8"?>\n<CommandSequence><Command CommandName="INSTALL_PACKAGE" '
               'LocalInstall="1" CheckHashFile="true"><StorageCardDriveLetter>%s</StorageCardDriveLetter>'
               '<PackageSequence><content><fileSize>%d</fileSize><fileSizeUncompressed>%d</fileSizeUncompressed>'
               '<md5>%s</md5><url>%s</url><name>%s</name><installXML>%s</installXML><id>1</id></content>'
               '</PackageSequence></Command></CommandSequence>\n'
               % (base64.b64encode(b'E:').decode(), os.path.getsize(path), sizes[name], md5.hexdigest(), path,
                  name, installxml))
    with open(os.path.join(work, 'commands-%s.xml' % name.lower()), 'w') as out:
        out.write(command)
PY

device="$work/device"
cat > "$work/sim.xml" <<XML
<platform><drive letter="E" root="$device" label="NAVI"/></platform>
XML

fresh_device() {
    rm -rf "$device"
    mkdir -p "$device/ZORIVAN"
    printf '<config><software><version>1</version></software><contents/></config>\n' >"$device/ZORIVAN/version.xml"
    sync
}

now() { date +%s.%N; }

time_unzip() { # archive
    fresh_device
    local start
    start=$(now)
    unzip -q -o "$1" -d "$device"
    find "$device/ZORIVAN" -type f ! -name version.xml -print0 | xargs -0 md5sum >/dev/null
    echo "$(now) - $start" | bc
}

# The back end runs as the GUI starts it: the command document in a shared-memory segment, where the
# status reports go too.
segment_tool() { # create|status NAME [FILE]
    python3 - "$@" <<'PY'
import os, sys
action, name = sys.argv[1], sys.argv[2]
path = '/dev/shm/' + name + '-' + str(os.geteuid())  # the user's own object of the name
lock, size = 4, 8388608
if action == 'create':
    text = open(sys.argv[3], 'rb').read()
    fd = os.open(path, os.O_CREAT | os.O_TRUNC | os.O_RDWR, 0o600)
    os.write(fd, b'\0' * lock + text + b'\0')
    os.ftruncate(fd, lock + size)
    os.close(fd)
else:
    data = open(path, 'rb').read()[lock:]
    sys.stdout.write(data[:data.index(b'\0')].decode('utf-8', 'replace'))
    os.unlink(path)
PY
}

time_install() { # command document
    fresh_device
    local name argument start elapsed status
    name="lorix-bench-$$-$RANDOM"
    segment_tool create "$name" "$1"
    argument=$(printf '%s' "$name|$work/usertemp|$work/backup" | base64 -w0)
    start=$(now)
    TMP="$work/tmp" XDG_CONFIG_HOME="$work/config" LORIX_PLATFORM="$work/sim.xml" "$cli" "$argument" >/dev/null
    elapsed=$(echo "$(now) - $start" | bc)
    status=$(segment_tool status "$name")
    case "$status" in
    *"<exitCode>1010</exitCode>"*) ;;
    *)
        echo "the installation did not succeed: $status" >&2
        exit 1
        ;;
    esac
    echo "$elapsed"
}

best() { # command...
    local best_time="" t
    for _ in $(seq "$rounds"); do
        t=$("$@")
        if [ -z "$best_time" ] || [ "$(echo "$t < $best_time" | bc)" = 1 ]; then best_time=$t; fi
    done
    echo "$best_time"
}

# One untimed round each, so that both sides start from the same page cache.
time_unzip "$work/packages/poi.zip" >/dev/null
time_install "$work/commands-poi.xml" >/dev/null
time_unzip "$work/packages/map.zip" >/dev/null
time_install "$work/commands-map.xml" >/dev/null

poi_unzip=$(best time_unzip "$work/packages/poi.zip")
poi_install=$(best time_install "$work/commands-poi.xml")
map_unzip=$(best time_unzip "$work/packages/map.zip")
map_install=$(best time_install "$work/commands-map.xml")

# The install phase waits twice for 200 ms for an abort request from the GUI; the last column leaves
# those fixed 0.4 s out.
waits=0.4
printf '%-24s %14s %16s %8s %18s\n' "package" "unzip+md5sum" "INSTALL_PACKAGE" "ratio" "ratio w/o waits"
row() { # label unzip install
    printf '%-24s %12.2f s %14.2f s %8.2f %18.2f\n' "$1" "$2" "$3" "$(echo "$3 / $2" | bc -l)" \
        "$(echo "($3 - $waits) / $2" | bc -l)"
}
row "$small_files small files" "$poi_unzip" "$poi_install"
row "one map of $map_mb MiB" "$map_unzip" "$map_install"
[ -n "${KEEP:-}" ] || rm -rf "$work"
