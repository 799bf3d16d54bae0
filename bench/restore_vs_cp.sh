#!/usr/bin/env bash
# Times RESTORE_BACKUP of a full backup holding 20,000 files (1 GiB in all) onto a simulated device,
# formatting disabled, against `cp -r` of the same tree (the restore does not flush, so neither side
# syncs). Not a test: it prints both times and their ratio (the target is at most 1.2), whether the page
# cache was emptied before each side, and then where the time goes: the system calls per copied file of
# both sides on a backup of 2,000 files.
#
# Usage: bench/restore_vs_cp.sh [build folder] [work folder]
#   FILES and TOTAL_MB override the size of the tree (defaults 20000 and 1024).
#   RUNS times each side that many times, alternating, and reports the medians [1].
#   CACHE=warm times both sides on a warm page cache (the default empties it before each side, as root).
#   SYSCALLS=0 leaves out the count of system calls.
#   KEEP=1 keeps the work folder; a kept work folder given again is reused without making a new backup.
#   REFERENCE names another build folder whose LorixCLI restores the same backup in the same run, after
#   each side of this one: its time and ratio, and this build's ratio over it, follow the figures.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/device_tree.sh"

build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-restore-bench-XXXXXX)}
files=${FILES:-20000}
total_mb=${TOTAL_MB:-1024}
runs=${RUNS:-1}
cli="$build/bin/LorixCLI"
[ -x "$cli" ] || { echo "no $cli: build LorixCLI first" >&2; exit 1; }
reference_cli=""
if [ -n "${REFERENCE:-}" ]; then
    reference_cli="$REFERENCE/bin/LorixCLI"
    [ -x "$reference_cli" ] || { echo "no $reference_cli: build the reference's LorixCLI first" >&2; exit 1; }
fi

# restore_setup FOLDER: the simulation of a device at FOLDER/device and the work folders of a run there.
restore_setup() {
    mkdir -p "$1/device" "$1/tmp/ZORIVANLorix_tmp" "$1/usertemp" "$1/backup" "$1/config"
    cat > "$1/sim.xml" <<XML
<platform>
  <drive letter="E" root="$1/device" label="NAVI"/>
  <node id="ROOT"><node id="USB\\VID_1D2E&amp;PID_0001\\BENCH">
    <node id="USBSTOR\\DISK&amp;VEN_ZORIVAN&amp;PROD_NAVI&amp;REV_1.00\\BENCH&amp;0">
      <node id="STORAGE\\VOLUME\\1&amp;E" drive="E"/>
    </node>
  </node></node>
</platform>
XML
}
# command_document FOLDER NAME: the command document of FOLDER for MAKE_BACKUP or RESTORE_BACKUP.
command_document() {
    local format="" record=""
    # A restore carries the pending-action record the GUI sends with it, which stays on the device while the
    # restore runs and which no file of the backup may reach.
    if [ "$2" = RESTORE_BACKUP ]; then
        format=' DisableFormat="true"'
        record="<IndicatorFileContent>$(printf '%s' '<?xml version="1.0"?><pendingAction>restore</pendingAction>' | base64 -w0)</IndicatorFileContent>"
    fi
    cat > "$1/commands.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<CommandSequence>
    <Command CommandName="$2">
        <BackupName>Bench</BackupName>
        <StorageCardDriveLetter$format>RTo=</StorageCardDriveLetter>
        $record
    </Command>
</CommandSequence>
XML
}
# backend_command FOLDER [PROGRAM]: the shell text that runs the back end (this build's, or PROGRAM) on
# FOLDER's command document.
backend_command() {
    local argument
    argument=$(printf '%s' "$1/commands.xml|$1/usertemp|$1/backup" | base64 -w0)
    printf 'TMP=%q XDG_CONFIG_HOME=%q LORIX_PLATFORM=%q %q %q' "$1/tmp" "$1/config" "$1/sim.xml" "${2:-$cli}" \
        "$argument"
}
succeeded() { grep -q "<exitCode>1010</exitCode>" "$1/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml"; }
# prepare_backup FOLDER FILES MB: a backup "Bench" of a device tree made by the back end itself.
prepare_backup() {
    restore_setup "$1"
    if [ -f "$1/backup/Bench/Bench.xml" ]; then
        echo "reusing the backup in $1" >&2
        return
    fi
    make_device_tree "$1/device" "$2" "$3"
    command_document "$1" MAKE_BACKUP
    echo "making the backup ..." >&2
    bash -c "$(backend_command "$1")" >/dev/null
    succeeded "$1" || { echo "the backup did not succeed" >&2; cat "$1/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml" >&2; exit 1; }
}
# empty_places FOLDER: both sides write into an empty place, the device emptied before the restore.
empty_places() {
    rm -rf "$1/cp-copy" "$1/tmp/ZORIVANLorix_tmp"
    find "$1/device" -mindepth 1 -delete
    mkdir -p "$1/tmp/ZORIVANLorix_tmp"
}

prepare_backup "$work" "$files" "$total_mb"
backup="$work/backup/Bench"
command_document "$work" RESTORE_BACKUP

cp_times=() restore_times=() reference_times=()
for ((run = 1; run <= runs; ++run)); do
    empty_places "$work"

    drop_caches
    warm "$backup"
    start=$(now)
    cp -r "$backup/storage_for_software" "$work/cp-copy"
    cp_times+=("$(echo "$(now) - $start" | bc)")
    rm -rf "$work/cp-copy"

    drop_caches
    warm "$backup"
    start=$(now)
    bash -c "$(backend_command "$work")" >/dev/null
    restore_times+=("$(echo "$(now) - $start" | bc)")
    succeeded "$work" || { echo "the restore did not succeed:" >&2; cat "$work/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml" >&2; exit 1; }
    [ "$runs" -eq 1 ] || printf 'run %d: cp -r %.2f s, RESTORE_BACKUP %.2f s\n' "$run" "${cp_times[-1]}" \
        "${restore_times[-1]}" >&2

    if [ -n "$reference_cli" ]; then
        empty_places "$work"
        drop_caches
        warm "$backup"
        start=$(now)
        bash -c "$(backend_command "$work" "$reference_cli")" >/dev/null
        reference_times+=("$(echo "$(now) - $start" | bc)")
        succeeded "$work" || { echo "the reference's restore did not succeed" >&2; exit 1; }
        [ "$runs" -eq 1 ] || printf 'run %d: the reference RESTORE_BACKUP %.2f s\n' "$run" "${reference_times[-1]}" >&2
    fi
done
cp_time=$(printf '%s\n' "${cp_times[@]}" | median)
restore_time=$(printf '%s\n' "${restore_times[@]}" | median)
printf 'cp -r:          %.2f s\nRESTORE_BACKUP: %.2f s\nratio:          %.2f\n' "$cp_time" "$restore_time" \
    "$(echo "$restore_time / $cp_time" | bc -l)"
if [ -n "$reference_cli" ]; then
    reference_time=$(printf '%s\n' "${reference_times[@]}" | median)
    printf 'reference:      %.2f s\nits ratio:      %.2f\nthis / it:      %.2f\n' "$reference_time" \
        "$(echo "$reference_time / $cp_time" | bc -l)" "$(echo "$restore_time / $reference_time" | bc -l)"
fi
cache_note

if [ "${SYSCALLS:-1}" != 0 ]; then
    small="$work/small"
    FILES_SMALL=2000
    prepare_backup "$small" "$FILES_SMALL" 100 2>/dev/null
    command_document "$small" RESTORE_BACKUP
    empty_places "$small"
    syscalls_per_file "$small" "cp" "restore" \
        "cp -r $(printf %q "$small/backup/Bench/storage_for_software") $(printf %q "$small/cp-copy")" \
        "$(backend_command "$small")"
    rm -rf "$small/cp-copy"
fi
[ -n "${KEEP:-}" ] || rm -rf "$work"
