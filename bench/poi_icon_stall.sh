#!/usr/bin/env bash
# The POI-Manager's longest stall while photos are decoded as icons: a device whose POI files have
# photos of a 50-megapixel camera (8160 x 6120 pixels, a PNG of noise, the slowest content to decode) as
# icons is listed (every row's icon shown, every icon reduced on the device), and such a photo is picked
# as a new icon (until it is handed to the back end). Each case runs with the program's picture worker
# and, for comparison, with every decode on the window's thread a turn at a time, as the page did
# before the worker; printed beside the target (no stall over 100 ms). Not a test.
# Usage: bench/poi_icon_stall.sh [build folder]   (POIS sets the number of POI files, default 6)
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$HERE/build}" && pwd)
probe="$build/tests/lorix_bench_poi_icons"
[ -x "$probe" ] || { echo "build the tests first (lorix_bench_poi_icons)" >&2; exit 1; }
pois=${POIS:-6}

work=$(mktemp -d /tmp/lorix-poi-icons-XXXXXX)
trap 'rm -rf "$work"' EXIT
echo "making a photo of 8160 x 6120 pixels ..." >&2
python3 - "$work/photo.png" <<'PY'
import os, struct, sys, zlib
width, height = 8160, 6120
chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                            struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
compressor = zlib.compressobj(1)
with open(sys.argv[1], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
    # The data in chunks of about a megabyte, as picture programs write it.
    pending = b""
    for _ in range(height):
        pending += compressor.compress(b"\0" + os.urandom(3 * width))
        while len(pending) >= 1 << 20:
            out.write(chunk(b"IDAT", pending[:1 << 20]))
            pending = pending[1 << 20:]
    out.write(chunk(b"IDAT", pending + compressor.flush()) + chunk(b"IEND", b""))
PY
echo "photo: $(stat -c %s "$work/photo.png") bytes" >&2

export QT_QPA_PLATFORM=offscreen
printf '%-64s %12s %28s %10s %14s\n' "case" "done after" "longest stall (own CPU)" "target" "peak memory"
for mode in worker window; do
    while read -r line; do
        field() { sed -n "s/.*$1=\([0-9.-]*\).*/\1/p" <<<"$line"; }
        what=$(sed -n 's/.*case=\([a-z]*\).*/\1/p' <<<"$line")
        case "$what" in
            list) name="POI-Manager, $pois POI files with photos as icons" ;;
            pick) name="new icon, a photo picked" ;;
        esac
        [ "$mode" = worker ] && name="$name" || name="$name (on the window's thread)"
        printf '%-64s %9s ms %12s ms (%5s ms CPU) %10s %11s MB\n' "$name" "$(field done_ms)" \
            "$(field worst_stall_ms)" "$(field stall_cpu_ms)" "$([ "$mode" = worker ] && echo '<= 100 ms' || echo -)" \
            "$(field peak_growth_mb)"
        printf '  %s\n' "$line" >&2
    done < <("$probe" "$mode" "$work/photo.png" "$pois")
done
