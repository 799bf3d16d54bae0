#!/usr/bin/env bash
# Times MAKE_BACKUP of a simulated device holding 20,000 files (1 GiB in all) against `cp -r` of the
# same tree followed by `sync -f` (a backup flushes its file system before it takes its name, so both
# sides end with the data on the disk). Not a test: it prints both times and their ratio (the target
# is at most 1.2), whether the page cache was emptied before each side, and then where the time goes:
# the system calls per copied file of both sides on a tree of 2,000 files.
#
# Usage: bench/backup_vs_cp.sh [build folder] [work folder]
#   FILES and TOTAL_MB override the size of the tree (defaults 20000 and 1024).
#   RUNS times each side that many times, alternating, and reports the medians [1].
#   CACHE=warm times both sides on a warm page cache (the default empties it before each side, as root).
#   SYSCALLS=0 leaves out the count of system calls.
#   KEEP=1 keeps the work folder; a kept work folder given again is reused without making a new tree.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/device_tree.sh"

build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-bench-XXXXXX)}
files=${FILES:-20000}
total_mb=${TOTAL_MB:-1024}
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

# backup_setup FOLDER DEVICE: the simulation and the command document of a backup of DEVICE made in FOLDER.
backup_setup() {
    mkdir -p "$1/tmp/ZORIVANLorix_tmp" "$1/usertemp" "$1/backup" "$1/config"
    cat > "$1/sim.xml" <<XML
<platform><drive letter="E" root="$2" label="NAVI"/></platform>
XML
    cat > "$1/commands.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<CommandSequence>
    <Command CommandName="MAKE_BACKUP">
        <BackupName>Bench</BackupName>
        <StorageCardDriveLetter>RTo=</StorageCardDriveLetter>
    </Command>
</CommandSequence>
XML
}
# backup_command FOLDER: the shell text that runs the back end's backup in FOLDER.
backup_command() {
    local argument
    argument=$(printf '%s' "$1/commands.xml|$1/usertemp|$1/backup" | base64 -w0)
    printf 'TMP=%q XDG_CONFIG_HOME=%q LORIX_PLATFORM=%q %q %q' "$1/tmp" "$1/config" "$1/sim.xml" "$cli" "$argument"
}
backup_setup "$work" "$device"

cp_times=() backup_times=()
for ((run = 1; run <= runs; ++run)); do
    rm -rf "$work/cp-copy" "$work/backup/Bench" "$work/tmp/ZORIVANLorix_tmp"
    mkdir -p "$work/tmp/ZORIVANLorix_tmp"

    drop_caches
    warm "$device"
    start=$(now)
    cp -r "$device" "$work/cp-copy"
    sync -f "$work/cp-copy"
    cp_times+=("$(echo "$(now) - $start" | bc)")
    rm -rf "$work/cp-copy"

    drop_caches
    warm "$device"
    start=$(now)
    bash -c "$(backup_command "$work")" >/dev/null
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
cache_note

if [ "${SYSCALLS:-1}" != 0 ]; then
    small="$work/small"
    FILES_SMALL=2000
    if [ ! -d "$small/device/data" ]; then
        mkdir -p "$small/device"
        make_device_tree "$small/device" "$FILES_SMALL" 100 2>/dev/null
    fi
    backup_setup "$small" "$small/device"
    rm -rf "$small/cp-copy" "$small/backup/Bench"
    syscalls_per_file "$small" "cp+sync" "backup" \
        "cp -r $(printf %q "$small/device") $(printf %q "$small/cp-copy") && sync -f $(printf %q "$small/cp-copy")" \
        "$(backup_command "$small")"
    rm -rf "$small/cp-copy"
fi
[ -n "${KEEP:-}" ] || rm -rf "$work"
