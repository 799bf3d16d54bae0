#!/usr/bin/env bash
# What file mode's status file costs an installation: INSTALL_PACKAGE of a local package of 75,000 small
# files whose install description carries no digests (as bench/install_log_cost.sh makes it), with the
# check of the installed files (CheckHashFile, as the GUI sends it), so that the check reports its
# progress once per file. The same installation runs as the GUI starts the back end (the command document
# and every status in a shared-memory segment) and as "Running the back end by hand" (docs/backend.md)
# shows (the command document in a file, every status in `<TMP>/ZORIVANLorix_tmp/ud_LorixCLI.xml`), the log off,
# onto a fresh simulated device each time. Each run prints its wall time and what the back end wrote (the
# bytes it handed to write calls and the number of those calls, bench/io_of.py); file mode's last status
# must be the success, whole.
#
# Not a test: it prints both times and their ratio beside the target (file mode at most 1.5 times
# shared-memory mode).
#
# Usage: bench/install_status_file_cost.sh [build folder] [work folder]
#   ROUNDS the number of rounds (3; medians); FILES the number of files (75000); KEEP=1 keeps the work
#   folder.
set -euo pipefail

build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-bench-XXXXXX)}
rounds=${ROUNDS:-3}
files=${FILES:-75000}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/install_helpers.sh"
cli=$(backend_of "$build")
install_setup
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

make_hashless_package "$files"
command="$work/commands-content.xml"

# run_install shm|file: one installation onto a fresh device; prints "seconds wchar syscw".
run_install() {
    fresh_device
    local name source argument start elapsed status
    rm -rf "$work/tmp/ZORIVANLorix_tmp"
    if [ "$1" = shm ]; then
        name="lorix-bench-$$-$RANDOM"
        segment_tool create "$name" "$command"
        source=$name
    else
        source=$command
    fi
    argument=$(printf '%s' "$source|$work/usertemp|$work/backup" | base64 -w0)
    start=$(now)
    TMP="$work/tmp" XDG_CONFIG_HOME="$work/config" LORIX_PLATFORM="$work/sim.xml" \
        python3 "$here/io_of.py" "$work/io" -- "$cli" "$argument" >/dev/null || true
    elapsed=$(echo "$(now) - $start" | bc)
    if [ "$1" = shm ]; then
        status=$(segment_tool status "$name" 2>/dev/null || true)
    else
        status=$(cat "$work/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml" 2>/dev/null || true)
        python3 -c 'import sys, xml.etree.ElementTree as t; t.parse(sys.argv[1])' \
            "$work/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml" 2>/dev/null ||
            { echo "file mode's last status is no whole document: $status" >&2; exit 1; }
    fi
    case "$status" in
    *"<exitCode>1010</exitCode>"*) ;;
    *) echo "the installation ($1) did not succeed: $status" >&2; exit 1 ;;
    esac
    read -r wchar syscw _ <"$work/io"
    echo "$elapsed $wchar $syscw"
}

mib() { echo "scale=1; $1 / 1048576" | bc; }

shm_times=() file_times=() shm_bytes=() file_bytes=() shm_calls=() file_calls=()
for round in $(seq "$rounds"); do
    read -r t w c < <(run_install shm)
    shm_times+=("$t") shm_bytes+=("$w") shm_calls+=("$c")
    read -r t w c < <(run_install file)
    file_times+=("$t") file_bytes+=("$w") file_calls+=("$c")
    printf 'round %d: shared memory %.2f s, %s write calls; file mode %.2f s, %s write calls\n' "$round" \
        "${shm_times[-1]}" "${shm_calls[-1]}" "$t" "$c" >&2
done

m() { printf '%s\n' "$@" | median; }
t_shm=$(m "${shm_times[@]}") t_file=$(m "${file_times[@]}")
printf 'package: %d files, CheckHashFile; %d rounds, medians; load %s\n' "$files" "$rounds" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-14s %10s %16s %14s\n' "" "time" "bytes written" "write calls"
printf '%-14s %8.2f s %12s MiB %14s\n' "shared memory" "$t_shm" "$(mib "$(m "${shm_bytes[@]}")")" \
    "$(m "${shm_calls[@]}")"
printf '%-14s %8.2f s %12s MiB %14s\n' "file mode" "$t_file" "$(mib "$(m "${file_bytes[@]}")")" \
    "$(m "${file_calls[@]}")"
printf 'ratio file/shared memory: %s (target <= 1.5)\n' "$(ratio "$t_file" "$t_shm")"
