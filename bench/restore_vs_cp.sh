#!/usr/bin/env bash
# Times RESTORE_BACKUP of a full backup holding 20,000 files (2 GiB in all) onto a simulated device,
# formatting disabled, against `cp -r` of the same tree. Not a test: it prints both times and their
# ratio (the target is at most 1.2).
#
# Usage: bench/restore_vs_cp.sh [build folder] [work folder]
#   FILES and TOTAL_MB override the size of the tree (defaults 20000 and 2048).
#   RUNS times each side that many times, alternating, and reports the medians [1].
#   KEEP=1 keeps the work folder; a kept work folder given again is reused without making a new backup.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/device_tree.sh"

build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-restore-bench-XXXXXX)}
files=${FILES:-20000}
total_mb=${TOTAL_MB:-2048}
runs=${RUNS:-1}
cli="$build/bin/LorixCLI"
[ -x "$cli" ] || { echo "no $cli: build LorixCLI first" >&2; exit 1; }

device="$work/device"
backup="$work/backup/Bench"
mkdir -p "$device" "$work/tmp/ZORIVANLorix_tmp" "$work/usertemp" "$work/backup" "$work/config"
cat > "$work/sim.xml" <<XML
<platform>
  <drive letter="E" root="$device" label="NAVI"/>
  <node id="ROOT"><node id="USB\\VID_1D2E&amp;PID_0001\\BENCH">
    <node id="USBSTOR\\DISK&amp;VEN_ZORIVAN&amp;PROD_NAVI&amp;REV_1.00\\BENCH&amp;0">
      <node id="STORAGE\\VOLUME\\1&amp;E" drive="E"/>
    </node>
  </node></node>
</platform>
XML
argument=$(printf '%s' "$work/commands.xml|$work/usertemp|$work/backup" | base64 -w0)
run_cli() {
    TMP="$work/tmp" XDG_CONFIG_HOME="$work/config" LORIX_PLATFORM="$work/sim.xml" "$cli" "$argument" >/dev/null
}
succeeded() { grep -q "<exitCode>1010</exitCode>" "$work/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml"; }

if [ -f "$backup/Bench.xml" ]; then
    echo "reusing the backup in $work" >&2
else
    make_device_tree "$device" "$files" "$total_mb"
    # The backup the restore puts back, made by the back end itself.
    cat > "$work/commands.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<CommandSequence>
    <Command CommandName="MAKE_BACKUP">
        <BackupName>Bench</BackupName>
        <StorageCardDriveLetter>RTo=</StorageCardDriveLetter>
    </Command>
</CommandSequence>
XML
    echo "making the backup ..." >&2
    run_cli
    succeeded || { echo "the backup did not succeed" >&2; cat "$work/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml" >&2; exit 1; }
fi

cat > "$work/commands.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<CommandSequence>
    <Command CommandName="RESTORE_BACKUP">
        <BackupName>Bench</BackupName>
        <StorageCardDriveLetter DisableFormat="true">RTo=</StorageCardDriveLetter>
    </Command>
</CommandSequence>
XML

cp_times=() restore_times=()
for ((run = 1; run <= runs; ++run)); do
    # Both sides write into an empty place: the device is emptied before the restore is timed.
    rm -rf "$work/cp-copy" "$work/tmp/ZORIVANLorix_tmp"
    find "$device" -mindepth 1 -delete
    mkdir -p "$work/tmp/ZORIVANLorix_tmp"

    drop_caches
    start=$(now)
    cp -r "$backup/storage_for_software" "$work/cp-copy"
    cp_times+=("$(echo "$(now) - $start" | bc)")

    drop_caches
    start=$(now)
    run_cli
    restore_times+=("$(echo "$(now) - $start" | bc)")
    succeeded || { echo "the restore did not succeed:" >&2; cat "$work/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml" >&2; exit 1; }
done
cp_time=$(printf '%s\n' "${cp_times[@]}" | median)
restore_time=$(printf '%s\n' "${restore_times[@]}" | median)
printf 'cp -r:          %.2f s\nRESTORE_BACKUP: %.2f s\nratio:          %.2f\n' "$cp_time" "$restore_time" \
    "$(echo "$restore_time / $cp_time" | bc -l)"
[ -n "${KEEP:-}" ] || rm -rf "$work"
