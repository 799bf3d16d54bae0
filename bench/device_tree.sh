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

