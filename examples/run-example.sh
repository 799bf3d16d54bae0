#!/usr/bin/env bash
# Runs LorixCLI in file mode on examples/commands.xml against the simulated device of examples/sim.xml,
# in a scratch folder, and shows where its answers went.
set -euo pipefail
BUILD_DIR=${1:?build folder}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WORK=$(mktemp -d -t lorix-example.XXXXXX)
mkdir -p "$WORK/tmp" "$WORK/usertemp" "$WORK/backups" "$WORK/internal" "$WORK/card"
sed "s#@WORK@#$WORK#g" "$HERE/sim.xml" > "$WORK/sim.xml"
# The example device: internal memory with its description, maps and tracks, and a card with a map.
cp -R "$HERE/device/internal/." "$WORK/internal/"
cp -R "$HERE/device/card/." "$WORK/card/"
cp "$HERE/commands.xml" "$WORK/commands.xml"
: > "$WORK/lorix-log.xml"
arg=$(printf '%s' "$WORK/commands.xml|$WORK/usertemp|$WORK/backups|$WORK/lorix-log.xml" | base64 -w0)
set +e
TMP="$WORK/tmp" LORIX_PLATFORM="$WORK/sim.xml" "$BUILD_DIR/bin/LorixCLI" "$arg" | tr '\0' '\n'
code=${PIPESTATUS[0]}
set -e
echo "LorixCLI exit code: $code"
echo "Answers and statuses in $WORK/tmp/ZORIVANLorix_tmp:"
ls -l "$WORK/tmp/ZORIVANLorix_tmp" 2>/dev/null || echo "  (none)"
if [ -f "$WORK/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml" ]; then
    echo "GET_INFO answer:"
    cat "$WORK/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml"
fi
echo "Log: $WORK/lorix-log.xml"
