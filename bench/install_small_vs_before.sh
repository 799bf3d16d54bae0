#!/usr/bin/env bash
# What the installation of many small files costs against the build of an earlier tree: INSTALL_PACKAGE of
# a local package of 2,000 small files (1 to 24 KiB in 40 folders, installed files checked by MD5, as
# install_vs_unzip.sh installs them) with the build given (now) and with BEFORE (the build of the tree to
# compare with), the two taking turns round by round with `unzip` + `md5sum` of the same archive, so that a
# machine that gets busier or quieter moves all three alike. It prints each side's median wall time, the
# ratio now / before, each build's ratio to unzip+md5sum, and the system calls one installation makes per
# file (strace -c -f, all calls of the run divided by the files), with the calls that differ between the
# builds. Not a test.
#
# Usage: BEFORE=<build folder of the earlier tree> bench/install_small_vs_before.sh [build folder] [work folder]
#   SMALL_FILES the file count (2000); ROUNDS the number of timed rounds (9; medians); KEEP=1 keeps the work
#   folder. Both folders need bin/LorixCLI (a Release build: cmake -DCMAKE_BUILD_TYPE=Release). strace for
#   the calls ("-" without it).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-bench-XXXXXX)}
small_files=${SMALL_FILES:-2000}
rounds=${ROUNDS:-9}
source "$here/install_helpers.sh"
now_cli=$(backend_of "$build")
before_cli=$(before_backend)
install_setup
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
# The package of install_vs_unzip.sh.
make_small_files Poi "$small_files" 24 40 'ZORIVAN/POI/d%02d/p%05d.poi'
command="$work/commands-poi.xml"

# calls_of SIDE: strace -c of one installation by that side's build into "$work/calls-SIDE".
calls_of() {
    cli=$1
    time_install "$command" strace -f -c -o "$work/calls-$2" >/dev/null
}
# per_file SIDE [CALL]: the calls (all, or those of one system call) of that side's installation per file.
per_file() {
    awk -v call="${2:-total}" -v files="$small_files" \
        '$NF == call { n = $4 } END { printf "%.2f", n / files }' "$work/calls-$1"
}

# One untimed round of each, so that all start from the same page cache.
time_unzip "$work/packages/poi.zip" >/dev/null
for cli in "$now_cli" "$before_cli"; do time_install "$command" >/dev/null; done

unzips="" nows="" befores=""
for _ in $(seq "$rounds"); do
    unzips+="$(time_unzip "$work/packages/poi.zip") "
    cli=$now_cli
    nows+="$(time_install "$command") "
    cli=$before_cli
    befores+="$(time_install "$command") "
done
median_of() { printf '%s\n' $1 | median; }
unzip_s=$(median_of "$unzips")
now_s=$(median_of "$nows")
before_s=$(median_of "$befores")

echo "INSTALL_PACKAGE of $small_files small files (CheckHashFile), medians of $rounds rounds taking turns"
printf '%-28s %10s %16s %16s\n' "side" "wall s" "÷ unzip+md5sum" "w/o waits"
printf '%-28s %10.2f %16s %16s\n' "unzip + md5sum" "$unzip_s" "1.00" "1.00"
for side in now before; do
    s=$([ "$side" = now ] && echo "$now_s" || echo "$before_s")
    printf '%-28s %10.2f %16s %16s\n' "INSTALL_PACKAGE, $side" "$s" "$(ratio "$s" "$unzip_s")" \
        "$(ratio "$(echo "$s - $waits" | bc -l)" "$unzip_s")"
done
echo "ratio now / before: $(ratio "$now_s" "$before_s") (w/o waits $(ratio "$(echo "$now_s - $waits" | bc -l)" \
    "$(echo "$before_s - $waits" | bc -l)"))"

if command -v strace >/dev/null; then
    calls_of "$now_cli" now
    calls_of "$before_cli" before
    echo "system calls per file (strace -c -f of one installation, every call of the run / $small_files):"
    printf '%-16s %10s %10s\n' "call" "now" "before"
    printf '%-16s %10s %10s\n' "all" "$(per_file now)" "$(per_file before)"
    # The calls whose count differs between the builds by a file's worth or more.
    for call in $(awk 'NR > 2 && $NF != "total" && $NF !~ /^-/ { print $NF }' "$work/calls-now" \
                  "$work/calls-before" | sort -u); do
        a=$(per_file now "$call") b=$(per_file before "$call")
        if [ "$(echo "($a - $b) >= 0.5 || ($b - $a) >= 0.5" | bc -l)" = 1 ]; then
            printf '%-16s %10s %10s\n' "$call" "$a" "$b"
        fi
    done
else
    echo "system calls per file: - (no strace)"
fi
