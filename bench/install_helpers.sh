# Sourced by the installation benchmarks: INSTALL_PACKAGE of a local package onto a fresh simulated
# device, timed against `unzip` of the same archive to the same folder followed by `md5sum` of every
# extracted file. The sourcing script sets `work` (with packages/ and the command documents), `cli` (an
# absolute path) and `rounds`.
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"

install_setup() {
    device="$work/device"
    mkdir -p "$work/packages" "$work/tmp" "$work/usertemp" "$work/backup" "$work/config"
    cat > "$work/sim.xml" <<XML
<platform><drive letter="E" root="$device" label="NAVI"/></platform>
XML
}

make_hashless_package() { # files: a local package of that many small files whose description has no digests
    echo "making the package of $1 files ..." >&2
    python3 - "$work" "$1" "$(dirname "${BASH_SOURCE[0]}")" <<'PY'
import sys
work, count = sys.argv[1], int(sys.argv[2])
sys.path.insert(0, sys.argv[3])
from install_package import write_hashless_files
write_hashless_files(work, 'Content', count, count * 400)
PY
}

# make_small_files NAME COUNT MAX_KIB FOLDERS PATTERN: a local package NAME of COUNT text-like files of 1 to
# MAX_KIB KiB in FOLDERS folders, file i at PATTERN % (i % FOLDERS, i) on the device and in the archive,
# and the command document that installs it (commands-<name in lower case>.xml).
make_small_files() {
    echo "making the package of $2 files ..." >&2
    python3 - "$work" "$@" "$(dirname "${BASH_SOURCE[0]}")" <<'PY'
import sys
work, name, count, max_kib, folders, pattern, here = sys.argv[1:8]
sys.path.insert(0, here)
from install_package import write_small_files
path = lambda i, f: pattern % (i % f, i)
write_small_files(work, name, int(count), int(max_kib), int(folders), path, path)
PY
}

# before_backend: the LorixCLI of the build folder BEFORE names, the earlier tree a bench weighs the build
# given against; ends the script when BEFORE is not set.
before_backend() {
    [ -n "${BEFORE:-}" ] || { echo "BEFORE=<build folder of the tree before> is needed: its cost is the other side" >&2; exit 1; }
    backend_of "$BEFORE"
}

fresh_device() {
    rm -rf "$device"
    mkdir -p "$device/ZORIVAN"
    printf '<config><software><version>1</version></software><contents/></config>\n' >"$device/ZORIVAN/version.xml"
    sync
}

time_unzip() { # archive
    fresh_device
    local start
    start=$(now)
    unzip -q -o "$1" -d "$device"
    find "$device" -type f ! -name version.xml -print0 | xargs -0 md5sum >/dev/null
    echo "$(now) - $start" | bc
}

# The back end runs as the GUI starts it: the command document in a shared-memory segment, where the
# status reports go too.
segment_tool() { # create|status NAME [FILE]
    python3 - "$@" <<'PY'
import os, sys
action, name = sys.argv[1], sys.argv[2]
path = '/dev/shm/' + name + '-' + str(os.geteuid())  # the user's own object of the name
lock, size = 4, 8388608
if action == 'create':
    text = open(sys.argv[3], 'rb').read()
    fd = os.open(path, os.O_CREAT | os.O_TRUNC | os.O_RDWR, 0o600)
    os.write(fd, b'\0' * lock + text + b'\0')
    os.ftruncate(fd, lock + size)
    os.close(fd)
else:
    data = open(path, 'rb').read()[lock:]
    sys.stdout.write(data[:data.index(b'\0')].decode('utf-8', 'replace'))
    os.unlink(path)
PY
}

# time_install DOCUMENT [PREFIX...]: installs onto a fresh device, the back end's command line prefixed
# with PREFIX (such as "${MEASURE_RSS[@]}"); prints the time taken, or ends the script when the
# installation failed.
time_install() {
    fresh_device
    local name argument start elapsed status
    name="lorix-bench-$$-$RANDOM"
    segment_tool create "$name" "$1"
    argument=$(printf '%s' "$name|$work/usertemp|$work/backup" | base64 -w0)
    start=$(now)
    TMP="$work/tmp" XDG_CONFIG_HOME="$work/config" LORIX_PLATFORM="$work/sim.xml" "${@:2}" "$cli" "$argument" \
        >/dev/null
    elapsed=$(echo "$(now) - $start" | bc)
    status=$(segment_tool status "$name")
    case "$status" in
    *"<exitCode>1010</exitCode>"*) ;;
    *)
        echo "the installation did not succeed: $status" >&2
        exit 1
        ;;
    esac
    echo "$elapsed"
}

best() { # command...: the best of `rounds` runs
    local t times=()
    for _ in $(seq "$rounds"); do
        t=$("$@")
        times+=("$t")
    done
    printf '%s\n' "${times[@]}" | smallest
}

# The install phase waits twice for 200 ms for an abort request from the GUI, and nothing lets a run
# leave those out: the figures "w/o waits" take the fixed 0.4 s off.
waits=0.4

install_table_head() {
    printf '%-28s %14s %16s %8s %16s\n' "package" "unzip+md5sum" "INSTALL_PACKAGE" "ratio" "ratio w/o waits"
}
install_row() { # label unzip install [extra column]
    printf '%-28s %12.2f s %14.2f s %8s %16s %s\n' "$1" "$2" "$3" "$(ratio "$3" "$2")" \
        "$(ratio "$(echo "$3 - $waits" | bc -l)" "$2")" "${4:-}"
}
