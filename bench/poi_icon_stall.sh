#!/usr/bin/env bash
# Pictures from outside and the window: the longest stall of the event loop and how long each case takes
# for the welcome page's banner that repeats a scan of a 4000 x 4000 JPEG to 224 KB, a server's picture
# at its bounds (2048 x 2048 pixels, 32 scans), the POI-Manager listing POI files whose icons are at the
# bounds of a device's icon (every row's icon shown, every icon reduced on the device), a photo of a
# 50-megapixel camera (8160 x 6120 pixels, a PNG of noise, the slowest content to decode) picked as a new
# icon (until it is handed to the back end), alone and once the list's first icon is being decoded. Each
# case runs with the program's picture worker and, for comparison, with every picture on one worker
# thread (as before the user's pick had one of its own) and with every decode on the window's thread a
# turn at a time (as before the worker; the banner then decoded without bounds, as before them); printed
# beside the targets (no stall over 100 ms; the pick's wait for its turn, from the click to its decode,
# under 1 s). Not a test.
# Usage: bench/poi_icon_stall.sh [build folder]   (POIS sets the number of POI files, default 6; MODES
#        the modes to run, default "worker one-thread window")
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$HERE/build}" && pwd)
probe="$build/tests/lorix_bench_poi_icons"
[ -x "$probe" ] || { echo "build the tests first (lorix_bench_poi_icons)" >&2; exit 1; }
pois=${POIS:-6}
modes=${MODES:-worker one-thread window}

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
printf '%-78s %12s %28s %10s %14s\n' "case" "done after" "longest stall (own CPU)" "target" "peak memory"
for mode in $modes; do
    while read -r line; do
        field() { sed -n "s/.*$1=\([0-9.-]*\).*/\1/p" <<<"$line"; }
        what=$(sed -n 's/.*case=\([a-z-]*\).*/\1/p' <<<"$line")
        case "$what" in
            banner) name="banner, a 4000 x 4000 JPEG repeating a scan to 224 KB" ;;
            server) name="a server's picture at its bounds (2048 x 2048, 32 scans)" ;;
            list) name="POI-Manager, $pois POI files whose icons are at their bounds" ;;
            pick) name="new icon, a photo picked" ;;
            pick-busy) name="new icon, a photo picked while the list's icons are decoded" ;;
        esac
        case "$mode" in
            one-thread) name="$name (one thread)" ;;
            window) name="$name (on the window's thread)" ;;
        esac
        [ "$(field picture)" = 0 ] && name="$name: refused"
        # The server's pictures are made by the bench before it measures: its peak is its own.
        memory="$(field peak_growth_mb) MB"
        case "$what" in banner | server) memory="-" ;; esac
        printf '%-78s %9s ms %12s ms (%5s ms CPU) %10s %14s\n' "$name" "$(field done_ms)" \
            "$(field worst_stall_ms)" "$(field stall_cpu_ms)" "$([ "$mode" = worker ] && echo '<= 100 ms' || echo -)" \
            "$memory"
        printf '  %s\n' "$line" >&2
        if [ -n "$(field wait_ms)" ]; then
            printf '%-78s %9s ms %52s\n' "  its wait for its turn, from the click" "$(field wait_ms)" \
                "$([ "$mode" = worker ] && echo '< 1000 ms' || echo -)"
        fi
    done < <("$probe" "$mode" "$work/photo.png" "$pois")
done
