#!/usr/bin/env bash
# Times MAKE_BACKUP of a simulated device holding 20,000 files (2 GiB in all) against `cp -r` of the
# same tree followed by `sync -f` (a backup flushes its file system before it takes its name, so both
# sides end with the data on the disk). Not a test: it prints both times and their ratio (the target
# is at most 1.2).
#
# Usage: bench/backup_vs_cp.sh [build folder] [work folder]
#   FILES and TOTAL_MB override the size of the tree (defaults 20000 and 2048).
#   RUNS times each side that many times, alternating, and reports the medians [1].
#   KEEP=1 keeps the work folder; a kept work folder given again is reused without making a new tree.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/device_tree.sh"

build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-bench-XXXXXX)}
files=${FILES:-20000}
total_mb=${TOTAL_MB:-2048}
runs=${RUNS:-1}
cli="$build/bin/LorixCLI"
[ -x "$cli" ] || { echo "no $cli: build LorixCLI first" >&2; exit 1; }

device="$work/device"
if [ -f "$work/sim.xml" ] && [ -d "$device/data" ]; then
    echo "reusing the tree in $work" >&2
else
mkdir -p "$device/ZORIVAN" "$work/tmp/ZORIVANLorix_tmp" "$work/usertemp" "$work/backup" "$work/config"
make_device_tree "$device" "$files" "$total_mb"
sync
fi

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

cp_times=() backup_times=()
for ((run = 1; run <= runs; ++run)); do
    rm -rf "$work/cp-copy" "$work/backup/Bench" "$work/tmp/ZORIVANLorix_tmp"
    mkdir -p "$work/tmp/ZORIVANLorix_tmp"

    drop_caches
    start=$(now)
    cp -r "$device" "$work/cp-copy"
    sync -f "$work/cp-copy"
    cp_times+=("$(echo "$(now) - $start" | bc)")

    drop_caches
    start=$(now)
    TMP="$work/tmp" XDG_CONFIG_HOME="$work/config" LORIX_PLATFORM="$work/sim.xml" "$cli" "$argument" >/dev/null
    backup_times+=("$(echo "$(now) - $start" | bc)")

    grep -q "<exitCode>1010</exitCode>" "$work/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml" || {
        echo "the backup did not succeed:" >&2
        cat "$work/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml" >&2
        exit 1
    }
    [ "$runs" -eq 1 ] || printf 'run %d: cp -r + sync -f %.2f s, MAKE_BACKUP %.2f s\n' "$run" "${cp_times[-1]}" \
        "${backup_times[-1]}" >&2
done
cp_time=$(printf '%s\n' "${cp_times[@]}" | median)
backup_time=$(printf '%s\n' "${backup_times[@]}" | median)
printf 'cp -r + sync -f: %.2f s\nMAKE_BACKUP:     %.2f s\nratio:           %.2f\n' "$cp_time" "$backup_time" \
    "$(echo "$backup_time / $cp_time" | bc -l)"
[ -n "${KEEP:-}" ] || rm -rf "$work"
