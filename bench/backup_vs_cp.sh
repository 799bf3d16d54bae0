#!/usr/bin/env bash
# Times MAKE_BACKUP of a simulated device holding 20,000 files (2 GiB in all) against `cp -r` of the
# same tree. Not a test: it prints both times and their ratio (the target is at most 1.2).
#
# Usage: bench/backup_vs_cp.sh [build folder] [work folder]
#   FILES and TOTAL_MB override the size of the tree (defaults 20000 and 2048).
set -euo pipefail

build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-bench-XXXXXX)}
files=${FILES:-20000}
total_mb=${TOTAL_MB:-2048}
cli="$build/bin/LorixCLI"
[ -x "$cli" ] || { echo "no $cli: build LorixCLI first" >&2; exit 1; }

device="$work/device"
mkdir -p "$device/ZORIVAN" "$work/tmp/ZORIVANLorix_tmp" "$work/usertemp" "$work/backup" "$work/config"
cat > "$device/ZORIVAN/version.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<config><software><brand>Zorivan</brand><platform>NX</platform><version>5.2</version><id>BENCH</id><productid>BENCH</productid></software></config>
XML

# 20,000 files in 200 folders; sizes vary around the mean so that both small and large copies count.
echo "making $files files, $total_mb MiB ..." >&2
python3 - "$device" "$files" "$total_mb" <<'PY'
import os, sys, random
root, count, total = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]) * 1024 * 1024
random.seed(1)
weights = [random.uniform(0.1, 1.9) for _ in range(count)]
scale = total / sum(weights)
block = os.urandom(1 << 20)
for i, w in enumerate(weights):
    folder = os.path.join(root, "data", "d%03d" % (i % 200))
    os.makedirs(folder, exist_ok=True)
    size = int(w * scale)
    with open(os.path.join(folder, "f%05d.bin" % i), "wb") as out:
        while size > 0:
            n = min(size, len(block))
            out.write(block[:n])
            size -= n
PY
sync

cat > "$work/sim.xml" <<XML
<platform><drive letter="E" root="$device" label="NAVI"/></platform>
XML
cat > "$work/commands.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<CommandSequence>
    <Command CommandName="MAKE_BACKUP">
        <BackupName>Bench</BackupName>
        <StorageCardDriveLetter>RTo=</StorageCardDriveLetter>
    </Command>
</CommandSequence>
XML
argument=$(printf '%s' "$work/commands.xml|$work/usertemp|$work/backup" | base64 -w0)

drop_caches() { sync; echo 3 > /proc/sys/vm/drop_caches 2>/dev/null || true; }

drop_caches
start=$(date +%s.%N)
cp -r "$device" "$work/cp-copy"
cp_time=$(echo "$(date +%s.%N) - $start" | bc)

drop_caches
start=$(date +%s.%N)
TMP="$work/tmp" XDG_CONFIG_HOME="$work/config" LORIX_PLATFORM="$work/sim.xml" "$cli" "$argument" >/dev/null
backup_time=$(echo "$(date +%s.%N) - $start" | bc)

grep -q "<exitCode>1010</exitCode>" "$work/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml" || {
    echo "the backup did not succeed:" >&2
    cat "$work/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml" >&2
    exit 1
}
printf 'cp -r:       %.2f s\nMAKE_BACKUP: %.2f s\nratio:       %.2f\n' "$cp_time" "$backup_time" \
    "$(echo "$backup_time / $cp_time" | bc -l)"
[ -n "${KEEP:-}" ] || rm -rf "$work"
