#!/usr/bin/env bash
# Times INSTALL_PACKAGE (local package, installed files checked by MD5) against `unzip` of the same
# archive to the same folder followed by `md5sum` of every extracted file, for two packages: 2,000 small
# files (a POI-style package) and one 512 MiB map. Not a test: it prints the times and the ratios side
# by side (the target is at most 1.3 for each).
#
# Usage: bench/install_vs_unzip.sh [build folder] [work folder]
#   SMALL_FILES and MAP_MB override the package sizes (defaults 2000 and 512); ROUNDS the number of
#   timed runs of each (default 3, the best counts); KEEP=1 keeps the work folder.
set -euo pipefail

build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-bench-XXXXXX)}
small_files=${SMALL_FILES:-2000}
map_mb=${MAP_MB:-512}
rounds=${ROUNDS:-3}
source "$(dirname "${BASH_SOURCE[0]}")/install_helpers.sh"
cli=$(backend_of "$build")
install_setup

echo "making the packages ..." >&2
python3 - "$work" "$small_files" "$map_mb" "$(dirname "${BASH_SOURCE[0]}")" <<'PY'
import hashlib, os, sys, zipfile
work, count, map_mb = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
sys.path.insert(0, sys.argv[4])
from install_package import write_map, write_small_files

# 2,000 small files of 1 to 24 KiB in 40 folders, each in the same place in the archive and on the device.
poi_path = lambda i, folders: 'ZORIVAN/POI/d%02d/p%05d.poi' % (i % folders, i)
write_small_files(work, 'Poi', count, 24, 40, poi_path, poi_path)

write_map(work, map_mb)
PY

# One untimed round each, so that both sides start from the same page cache.
time_unzip "$work/packages/poi.zip" >/dev/null
time_install "$work/commands-poi.xml" >/dev/null
time_unzip "$work/packages/map.zip" >/dev/null
time_install "$work/commands-map.xml" >/dev/null

poi_unzip=$(best time_unzip "$work/packages/poi.zip")
poi_install=$(best time_install "$work/commands-poi.xml")
map_unzip=$(best time_unzip "$work/packages/map.zip")
map_install=$(best time_install "$work/commands-map.xml")

install_table_head
install_row "$small_files small files" "$poi_unzip" "$poi_install"
install_row "one map of $map_mb MiB" "$map_unzip" "$map_install"
[ -n "${KEEP:-}" ] || rm -rf "$work"
