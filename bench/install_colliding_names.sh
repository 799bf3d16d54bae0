#!/usr/bin/env bash
# INSTALL_PACKAGE of a package whose entry names were made to share one key under an unkeyed 64-bit
# FNV-1a (ASCII letters folded, as the package's entry index compared names before it took a keyed
# hash), against a package of as many ordinary names of the same length, each onto a fresh simulated
# device as the GUI sends it (shared memory, CheckHashFile="true", the log off).
#
# The names: "content/", then a chain of pieces, each one of two 15-character pieces, then ".dat". The two
# pieces' first 13 characters give one FNV-1a hash from every state whose low byte is the one "content/"
# leaves (XOR and a multiplication by an odd number carry nothing from higher bits into lower ones, so
# how the two paths differ depends only on the start's low byte); the last two characters bring the low
# byte back to it. So k pieces give 2^k names of one hash. The pair was found once by a birthday search
# (distinguished points over 2^32 hashes, about a minute on three cores) and is kept here; the bench
# checks that every name has the one hash.
#
# Not a test: it prints the best of ROUNDS runs of each package and their ratio beside the target (at
# most 3 times the ordinary names).
#
# Usage: bench/install_colliding_names.sh [build folder] [work folder]
#   NAMES the number of names, a power of two (8192); ROUNDS the runs of each (3); KEEP=1 keeps the
#   work folder.
set -euo pipefail

build=${1:-build}
work=${2:-$(mktemp -d /tmp/lorix-bench-XXXXXX)}
names=${NAMES:-8192}
rounds=${ROUNDS:-3}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/install_helpers.sh"
cli=$(backend_of "$build")
install_setup
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT

echo "making the packages of $names names ..." >&2
python3 - "$work" "$names" "$here" <<'PY'
import hashlib, os, random, sys, zipfile
work, count = sys.argv[1], int(sys.argv[2])
sys.path.insert(0, sys.argv[3])
from install_package import write_command

PIECES = ('ZTGMMHOMGTIKGB3', 'G5WVG1MYPEX0KB3')
ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ012345'
pieces = count.bit_length() - 1
assert 1 << pieces == count, 'NAMES must be a power of two'

def fnv1a_folded(name):
    h = 14695981039346656037
    for c in name.upper().encode():
        h = ((h ^ c) * 1099511628211) % (1 << 64)
    return h

def colliding(n):
    return 'content/' + ''.join(PIECES[(n >> bit) & 1] for bit in range(pieces)) + '.dat'

def ordinary(n, random=random.Random(5)):
    return 'content/' + ''.join(random.choice(ALPHABET) for _ in range(15 * pieces)) + '.dat'

def write_package(name, make):
    archive = os.path.join(work, 'packages', name.lower() + '.zip')
    entries = []
    with zipfile.ZipFile(archive, 'w', zipfile.ZIP_DEFLATED, compresslevel=6) as packed:
        for n in range(count):
            local = make(n)
            text = b'%015d\n' % n
            packed.writestr(local, text)
            client = 'ZORIVAN\\Content\\d%02d\\%s' % (n % 32, local[len('content/'):])
            entries.append((client, local, hashlib.md5(text).hexdigest(), len(text)))
    write_command(work, name, archive, entries)
    keys = len({fnv1a_folded(local) for _, local, _, _ in entries})
    print('%s: %d names of %d characters, %d distinct key%s under the unkeyed hash' % (
        name, count, len(entries[0][1]), keys, '' if keys == 1 else 's'))

write_package('Colliding', colliding)
write_package('Ordinary', ordinary)
PY

ordinary=$(best time_install "$work/commands-ordinary.xml")
colliding=$(best time_install "$work/commands-colliding.xml")
echo "target: the colliding names within 3x the ordinary ones (best of $rounds runs each)"
printf '%-40s %16s\n' "package" "INSTALL_PACKAGE"
printf '%-40s %14.2f s\n' "$names ordinary names" "$ordinary"
printf '%-40s %14.2f s\n' "$names names of one unkeyed key" "$colliding"
printf '%-40s %15sx   (target <= 3x)\n' "ratio" "$(ratio "$colliding" "$ordinary")"
