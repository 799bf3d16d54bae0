# Sourced by the backup and restore benchmarks: the simulated device they both copy, and their timing.
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"
# make_device_tree DEVICE_FOLDER FILES TOTAL_MB writes a version description and FILES files in 200
# folders whose sizes vary around the mean (so that both small and large copies count), TOTAL_MB in all.
make_device_tree() {
    local device=$1 files=$2 total_mb=$3
    mkdir -p "$device/ZORIVAN"
    cat > "$device/ZORIVAN/version.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<config><software><brand>Zorivan</brand><platform>NX</platform><version>5.2</version><id>BENCH</id><productid>BENCH</productid></software></config>
XML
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
}


# Where the time goes: both sides once more on a small tree under `strace -c -f` (installed through the
# project's scripts when missing), printed as system calls per copied file, side by side.
# syscalls_per_file WORK TOOL_LABEL OUR_LABEL TOOL_COMMAND OUR_COMMAND: the commands are shell texts run
# with `bash -c` after WORK is prepared by the caller; FILES_SMALL is the number of files copied.
syscalls_per_file() {
    local work=$1 tool_label=$2 our_label=$3 tool_command=$4 our_command=$5
    if ! command -v strace >/dev/null; then
        # shellcheck source=../scripts/common.sh
        (source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh" && install_packages strace) >&2
    fi
    strace -c -f -o "$work/strace-tool.txt" bash -c "$tool_command" >/dev/null
    strace -c -f -o "$work/strace-ours.txt" bash -c "$our_command" >/dev/null
    python3 - "$work/strace-tool.txt" "$work/strace-ours.txt" "$FILES_SMALL" "$tool_label" "$our_label" <<'PY'
import sys
def calls(path):
    counts = {}
    for line in open(path):
        parts = line.split()
        if len(parts) >= 5 and parts[0][0].isdigit() and parts[-1] != 'total':
            counts[parts[-1]] = int(parts[3])
    return counts
tool, ours, files = calls(sys.argv[1]), calls(sys.argv[2]), int(sys.argv[3])
names = sorted(set(tool) | set(ours), key=lambda n: -max(tool.get(n, 0), ours.get(n, 0)))
print('system calls per file (strace -c -f, %d files):' % files)
print('  %-18s %10s %10s' % ('call', sys.argv[4], sys.argv[5]))
for name in names[:12]:
    print('  %-18s %10.1f %10.1f' % (name, tool.get(name, 0) / files, ours.get(name, 0) / files))
print('  %-18s %10.1f %10.1f' % ('all', sum(tool.values()) / files, sum(ours.values()) / files))
PY
}
