#!/usr/bin/env bash
# GET_INFO with computeMapsInfo on a simulated device holding 2,000 map files of 100 KB each, against
# md5sum over the same files. Prints both times and their ratio (target: at most 1.5).
# Usage: bench/getinfo_maps.sh [build folder]   (default: build)
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${1:-$HERE/build}
CLI="$BUILD_DIR/bin/LorixCLI"
[ -x "$CLI" ] || { echo "no LorixCLI in $BUILD_DIR/bin: build first" >&2; exit 1; }
COUNT=${MAP_COUNT:-2000}
ROUNDS=${ROUNDS:-3}

WORK=$(mktemp -d -t lorix-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/tmp" "$WORK/usertemp" "$WORK/backups" "$WORK/internal/ZORIVAN/MAP"
cat > "$WORK/internal/ZORIVAN/version.xml" <<XML
<config><software><brand>ZORIVAN</brand><platform>NX4</platform><version>5.2</version></software></config>
XML
head -c $((100 * 1024)) /dev/urandom > "$WORK/seed"
for i in $(seq -w 1 "$COUNT"); do
    # Distinct content per file: the seed with the file's number in front.
    { printf '%s' "$i"; cat "$WORK/seed"; } | head -c $((100 * 1024)) > "$WORK/internal/ZORIVAN/MAP/map$i.map"
done
cat > "$WORK/sim.xml" <<XML
<platform>
  <drive letter="E" root="$WORK/internal" label="NAVI" serial="1A2B3C4D" total="8000000000" free="5000000000"/>
  <node id="ROOT">
    <node id="USB\VID_1D2E&amp;PID_0001\SN0001">
      <node id="USBSTOR\DISK&amp;VEN_ZORIVAN&amp;PROD_NAVI&amp;REV_1.00\SN0001&amp;0">
        <node id="STORAGE\VOLUME\1&amp;E" drive="E"/>
      </node>
    </node>
  </node>
</platform>
XML
cat > "$WORK/commands.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<CommandSequence><Command CommandName="GET_INFO" computeMapsInfo="1"/></CommandSequence>
XML
arg=$(printf '%s' "$WORK/commands.xml|$WORK/usertemp|$WORK/backups" | base64 -w0)

now() { date +%s.%N; }
best() { printf '%s\n' "$@" | sort -g | head -n 1; }

# Both read the files from the page cache: warm it once.
cat "$WORK"/internal/ZORIVAN/MAP/*.map > /dev/null

cli_times=()
md5_times=()
for _ in $(seq "$ROUNDS"); do
    start=$(now)
    TMP="$WORK/tmp" LORIX_PLATFORM="$WORK/sim.xml" "$CLI" "$arg" > /dev/null
    cli_times+=("$(echo "$(now) - $start" | bc -l)")
    start=$(now)
    md5sum "$WORK"/internal/ZORIVAN/MAP/*.map > /dev/null
    md5_times+=("$(echo "$(now) - $start" | bc -l)")
done

maps=$(grep -c '<map>' "$WORK/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml" || true)
[ "$maps" -eq "$COUNT" ] || { echo "the answer lists $maps maps, expected $COUNT" >&2; exit 1; }
cli=$(best "${cli_times[@]}")
md5=$(best "${md5_times[@]}")
printf 'GET_INFO with computeMapsInfo, %s maps of 100 KB: %.3f s\n' "$COUNT" "$cli"
printf 'md5sum over the same files:                    %.3f s\n' "$md5"
printf 'ratio: %.2f (target <= 1.5)\n' "$(echo "$cli / $md5" | bc -l)"
