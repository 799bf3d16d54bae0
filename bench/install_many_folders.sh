#!/usr/bin/env bash
# Times INSTALL_PACKAGE of a local package (installed files checked by MD5, CheckHashFile="true") of
# 2,000 small files of 1 to 12 KiB (13 MiB unpacked, a deflated archive of about 6 MiB) in 20 folders,
# whose places on the device lie in other folders than their places in the archive, against `unzip -q -o`
# of the same archive followed by `md5sum` of every extracted file. Not a test: it prints the times, the
# ratios with and without the two fixed 200 ms waits of the install phase, and the back end's peak
# memory. Targets: at most 1.5 without the waits, under 64 MiB.
#
# Usage: bench/install_many_folders.sh [build folder] [work folder]
#   FILES overrides the file count (2000); ROUNDS the number of timed runs of each (3, the best counts);
#   KEEP=1 keeps the work folder.
set -euo pipefail

build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-bench-XXXXXX)}
files=${FILES:-2000}
rounds=${ROUNDS:-3}
source "$(dirname "${BASH_SOURCE[0]}")/install_helpers.sh"
cli=$(backend_of "$build")
need_time
install_setup

echo "making the package ..." >&2
python3 - "$work" "$files" "$(dirname "${BASH_SOURCE[0]}")" <<'PY'
import sys
work, count = sys.argv[1], int(sys.argv[2])
sys.path.insert(0, sys.argv[3])
from install_package import write_small_files

# In the archive by kind, on the device by region: no file keeps its archive folder.
archive_path = lambda i, folders: 'data/kind%02d/f%05d.poi' % (i % folders, i)
device_path = lambda i, folders: 'ZORIVAN/POI/region%02d/f%05d.poi' % ((i * 7 + 3) % folders, i)
write_small_files(work, 'Spread', count, 12, 20, device_path, archive_path)
PY

# One untimed round each, so that both sides start from the same page cache.
time_unzip "$work/packages/spread.zip" >/dev/null
time_install "$work/commands-spread.xml" >/dev/null

unzip_time=$(best time_unzip "$work/packages/spread.zip")
install_time=$(best time_install "$work/commands-spread.xml")
time_install "$work/commands-spread.xml" "${MEASURE_RSS[@]}" >/dev/null
rss=$(rss_mib)

unpacked=$(python3 -c 'import sys, zipfile; print("%.1f" % (sum(i.file_size for i in zipfile.ZipFile(sys.argv[1]).infolist()) / 1048576))' "$work/packages/spread.zip")
printf 'package: %s MiB unpacked, a deflated archive of %.1f MiB\n' "$unpacked" \
    "$(echo "$(stat -c %s "$work/packages/spread.zip") / 1048576" | bc -l)"
install_table_head
install_row "$files files in 20 folders" "$unzip_time" "$install_time" "(max RSS $rss MiB)"
[ -n "${KEEP:-}" ] || rm -rf "$work"
