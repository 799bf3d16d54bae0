# Sourced by the GET_INFO benchmarks: a simulated device holding map files, and GET_INFO with map
# digests timed against md5sum over the same files.
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"

# make_map_device WORK COUNT LISTED: WORK/internal is drive E of a detected device whose ZORIVAN/MAP
# holds COUNT map files of 100 KB (distinct contents). With LISTED=1 every map is also described in
# version.xml and registered in updates.xml, as on a device the maps were installed onto.
make_map_device() {
    local work=$1 count=$2 listed=$3
    rm -rf "$work/internal" "$work/tmp"
    mkdir -p "$work/tmp" "$work/usertemp" "$work/backups" "$work/internal/ZORIVAN/MAP"
    python3 - "$work/internal/ZORIVAN" "$count" "$listed" <<'PY'
import os, sys
folder, count, listed = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1"
seed = os.urandom(100 * 1024)
width = len(str(count))
names = ["map%0*d" % (width, i) for i in range(1, count + 1)]
for i, name in enumerate(names):
    prefix = str(i + 1).encode()
    with open(os.path.join(folder, "MAP", name + ".map"), "wb") as out:
        out.write((prefix + seed)[:len(seed)])
version = ['<config><software><brand>ZORIVAN</brand><platform>NX4</platform><version>5.2</version></software>']
updates = ['<?xml version="1.0"?>\n<updates>']
if listed:
    for name in names:
        version.append('<map><name>%s</name><company>MapHouse</company><version>2024.03</version></map>' % name)
        updates.append('<update install_location="storage_for_software"><company>MapHouse</company>'
                       '<name>%s</name><version>2024.03</version><update>0</update><uninstall>1</uninstall>'
                       '<file><client>ZORIVAN\\MAP\\%s.map</client></file></update>' % (name, name))
version.append('</config>')
updates.append('</updates>')
with open(os.path.join(folder, "version.xml"), "w") as out:
    out.write("\n".join(version) + "\n")
if listed:
    with open(os.path.join(folder, "updates.xml"), "w") as out:
        out.write("\n".join(updates) + "\n")
PY
    cat > "$work/sim.xml" <<XML
<platform>
  <drive letter="E" root="$work/internal" label="NAVI" serial="1A2B3C4D" total="8000000000" free="5000000000"/>
  <node id="ROOT">
    <node id="USB\VID_1D2E&amp;PID_0001\SN0001">
      <node id="USBSTOR\DISK&amp;VEN_ZORIVAN&amp;PROD_NAVI&amp;REV_1.00\SN0001&amp;0">
        <node id="STORAGE\VOLUME\1&amp;E" drive="E"/>
      </node>
    </node>
  </node>
</platform>
XML
    cat > "$work/commands.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<CommandSequence><Command CommandName="GET_INFO" computeMapsInfo="1"/></CommandSequence>
XML
}

# run_getinfo CLI WORK [PREFIX...]: one GET_INFO on the device of make_map_device, its command line
# prefixed with PREFIX (such as "${MEASURE_RSS[@]}").
run_getinfo() {
    local arg
    arg=$(printf '%s' "$2/commands.xml|$2/usertemp|$2/backups" | base64 -w0)
    TMP="$2/tmp" LORIX_PLATFORM="$2/sim.xml" "${@:3}" "$1" "$arg" >/dev/null
}

# time_getinfo_vs_md5 CLI WORK COUNT ROUNDS: times both sides ROUNDS times, alternating, from a warm
# page cache, and checks that the answer lists every map. Sets getinfo_time and md5_time (the best
# round of each).
time_getinfo_vs_md5() {
    local cli=$1 work=$2 count=$3 rounds=$4 start maps
    local cli_times=() md5_times=()
    cat "$work"/internal/ZORIVAN/MAP/*.map >/dev/null
    for _ in $(seq "$rounds"); do
        start=$(now)
        run_getinfo "$cli" "$work"
        cli_times+=("$(echo "$(now) - $start" | bc -l)")
        start=$(now)
        find "$work/internal/ZORIVAN/MAP" -name '*.map' -print0 | xargs -0 md5sum >/dev/null
        md5_times+=("$(echo "$(now) - $start" | bc -l)")
    done
    maps=$(grep -c '<map>' "$work/tmp/ZORIVANLorix_tmp/ud_LorixCLI.xml" || true)
    [ "$maps" -eq "$count" ] || { echo "the answer lists $maps maps, expected $count" >&2; exit 1; }
    getinfo_time=$(printf '%s\n' "${cli_times[@]}" | smallest)
    md5_time=$(printf '%s\n' "${md5_times[@]}" | smallest)
}
