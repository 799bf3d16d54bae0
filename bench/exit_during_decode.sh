#!/usr/bin/env bash
# The program's end while a picture is being decoded: the real Lorix in the demo world (under Xvfb, with
# the simulated device), the POI-Manager opened on a POI file whose icon would take its decoder 20 s of
# processor time (a PNG of one pixel whose data inflates on for gigabytes after its row), then File > Exit
# and OK of the question that removes the device. Prints the time from the OK to the program's end, and
# the same with an icon that decodes at once, side by side, and whether a decoder process is left. The
# difference is what the picture under way costs the end (target: none, the decoder is killed, never
# waited for; the end itself removes the device first). Not a test.
# Usage: bench/exit_during_decode.sh [build folder] [runs]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=$(cd "${1:-$ROOT/build}" && pwd)
runs=${2:-3}
[ -x "$BUILD_DIR/bin/Lorix" ] || { echo "build Lorix first" >&2; exit 1; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "needs Xvfb and xdotool" >&2; exit 1; }
source "$ROOT/bench/timing.sh"
source "$ROOT/scripts/demo-env.sh"

# A PNG of one pixel whose image data goes on with zeros compressed about a thousand to one.
inflating_png() { # FILE MIB
    python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
c = zlib.compressobj(9)
data = c.compress(b"\0" * 5) + c.flush(zlib.Z_SYNC_FLUSH)
piece = c.compress(b"\0" * (1 << 20)) + c.flush(zlib.Z_SYNC_FLUSH)
data += piece * int(float(sys.argv[2]) * (1 << 20) / len(piece))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0))
for at in range(0, len(data), 1 << 20):
    png += chunk(b"IDAT", data[at:at + (1 << 20)])
open(sys.argv[1], "wb").write(png + chunk(b"IEND", b""))
PY
}

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 1

# One run: the seconds from the exit's OK to the program's end, and the decoders left after it.
one_run() { # ICON_MIB
    DEMO_DIR=$(mktemp -d -t lorix-exit.XXXXXX)
    demo_prepare >/dev/null
    # A device whose software shows the POI-Manager.
    sed -i '0,/<version>5.2<\/version>/s//<version>7.6.0<\/version>/' "$DEMO_DIR/device/internal/ZORIVAN/version.xml"
    mkdir -p "$DEMO_DIR/device/internal/ZORIVAN/MyPOIs"
    printf 'x,y,Fuel\n' > "$DEMO_DIR/device/internal/ZORIVAN/MyPOIs/Fuel.csv"
    inflating_png "$DEMO_DIR/device/internal/ZORIVAN/MyPOIs/Fuel.png" "$1"
    "$LORIX_PROGRAM_DIR/Lorix" >/dev/null 2>&1 &
    local lorix=$! shown
    shown() { grep -qs "$1" "$DEMO_LOG_DIR"/Lorix_*.xml; }
    # The start's device reading and its own steps, then the POI-Manager from the File menu.
    until shown 'WelcomeView shown'; do sleep 0.1; done
    sleep 6
    local window
    # The main window by its type: the start-up picture bears the same title.
    window=$(python3 "$ROOT/tests/support/gui/main_window.py" "$lorix" Lorix)
    xdotool mousemove --window "$window" 19 9 click 1
    sleep 0.5
    xdotool mousemove --window "$window" 75 52 click 1
    until shown 'CsvMainView shown'; do sleep 0.1; done
    sleep 1
    python3 "$ROOT/tests/support/gui/close_window.py" "$window"
    until shown 'ExitViewRemoveDevice shown'; do sleep 0.1; done
    sleep 0.5
    local ok end
    ok=$(date +%s.%N)
    xdotool mousemove --window "$window" 560 417 click 1
    while kill -0 "$lorix" 2>/dev/null; do sleep 0.02; done
    end=$(date +%s.%N)
    sleep 0.2
    local left
    left=$(pgrep -f "$DEMO_DIR/program/bin/LorixPictureDecoder" | wc -l || true)
    demo_stop
    rm -rf "$DEMO_DIR"
    printf '%.2f %s\n' "$(echo "$end - $ok" | bc)" "$left"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
decoding=()
idle=()
for i in $(seq 1 "$runs"); do
    read -r t left < <(one_run 64)
    echo "run $i, an icon of 20 s under way: ended $t s after OK, decoders left: $left"
    decoding+=("$t")
    read -r t left < <(one_run 0.001)
    echo "run $i, no picture under way:      ended $t s after OK, decoders left: $left"
    idle+=("$t")
done
printf '\nFile > Exit > OK to the end, median of %d: %s s with an icon of 20 s being decoded, %s s without\n' \
    "$runs" "$(printf '%s\n' "${decoding[@]}" | median)" "$(printf '%s\n' "${idle[@]}" | median)"
echo "target: the same with and without (the decoder killed, never waited for)"
