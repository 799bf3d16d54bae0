# Imported by the installation benchmarks' package makers: the install description of a local package
# (each file's digest included, so that the check after the installation reads each installed file once,
# as md5sum does) and the INSTALL_PACKAGE command document that installs it onto drive E.
import base64, hashlib, io, os, zipfile


def description(name, entries, platform=None, version=1):
    """entries: (device path, archive path, MD5 hex digest, length) of each file; PLATFORM, when given, is
    written on every client as the GUI's descriptions carry it. A digest of None writes no hash_key: the
    check after the installation then takes the file from the package again to compare. VERSION is the
    package's version text."""
    client_attributes = ' updateflag="0"' + ('' if platform is None else ' platform="%d"' % platform)
    parts = ['<install version="1"><update install_location="storage_for_software" update_size="%d">'
             '<company>Bench</company><name>%s</name><version>%s</version><update>0</update>'
             '<uninstall>1</uninstall>' % (sum(e[3] for e in entries), name, version)]
    for client, local, digest, length in entries:
        key = '' if digest is None else ' hash_key="%s"' % digest
        parts.append('<file file_size="%d"%s><client%s>%s</client>'
                     '<local>%s</local></file>' % (length, key, client_attributes, client, local))
    parts.append('</update></install>')
    return ''.join(parts)


def write_command(work, name, archive, entries, platform=None, version=1):
    """Writes WORK/commands-<name in lower case>.xml (commands-<name>-v<version>.xml for a version other
    than 1), installing ARCHIVE as the package NAME; returns the length of its install description."""
    text = description(name, entries, platform, version)
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_DEFLATED) as packed:
        packed.writestr('install.xml', text)
    installxml = base64.b64encode(buffer.getvalue()).decode()
    md5 = hashlib.md5()
    with open(archive, 'rb') as f:
        for piece in iter(lambda: f.read(1 << 20), b''):
            md5.update(piece)
    command = ('<?xml version="1.0" encoding="UTF-8"?>\n<CommandSequence><Command CommandName="INSTALL_PACKAGE" '
               'LocalInstall="1" CheckHashFile="true"><StorageCardDriveLetter>%s</StorageCardDriveLetter>'
               '<PackageSequence><content><fileSize>%d</fileSize><fileSizeUncompressed>%d</fileSizeUncompressed>'
               '<md5>%s</md5><url>%s</url><name>%s</name><installXML>%s</installXML><id>1</id></content>'
               '</PackageSequence></Command></CommandSequence>\n'
               % (base64.b64encode(b'E:').decode(), os.path.getsize(archive), sum(e[3] for e in entries),
                  md5.hexdigest(), archive, name, installxml))
    named = name.lower() if version == 1 else '%s-v%s' % (name.lower(), version)
    with open(os.path.join(work, 'commands-%s.xml' % named), 'w') as out:
        out.write(command)
    return len(text)


def write_small_files(work, name, count, max_kib, folders, device_path, archive_path):
    """A package of COUNT text-like files of 1 to MAX_KIB KiB (they compress as POI data does), spread
    over FOLDERS folders; device_path(i) and archive_path(i) name file i on the device and in the archive."""
    import random
    random.seed(7)
    words = [''.join(random.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(random.randint(3, 9)))
             for _ in range(500)]
    archive = os.path.join(work, 'packages', name.lower() + '.zip')
    entries = []
    with zipfile.ZipFile(archive, 'w', zipfile.ZIP_DEFLATED, compresslevel=6) as packed:
        for i in range(count):
            length = random.randint(1024, max_kib * 1024)
            text = ' '.join(random.choice(words) for _ in range(length // 5)).encode()[:length]
            packed.writestr(archive_path(i, folders), text)
            entries.append((device_path(i, folders), archive_path(i, folders), hashlib.md5(text).hexdigest(),
                            len(text)))
    write_command(work, name, archive, entries)


def write_poi_csv_files(work, name, count, folders, total_kib):
    """The POI package as the GUI installs it: COUNT CSV files of 0.5 to 15 KB (TOTAL_KIB KiB in all, most
    of them small), 100 to a folder, `poi/dNN/fNNNN.csv` in the archive and `ZORIVAN\\POI\\dNN\\fNNNN.csv` on
    the device, each with its MD5 in upper case; the description carries updateflag and platform 0."""
    import random
    random.seed(11)
    names = [''.join(random.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(random.randint(4, 10))).title()
             for _ in range(120)]
    streets = [random.choice(names) + random.choice(['strasse', 'weg', ' Road', ' Street', 'gasse'])
               for _ in range(60)]
    towns = ['%05d %s' % (random.randint(1000, 99999), random.choice(names)) for _ in range(40)]
    # A triangular spread whose mean gives the total.
    low, high = 500, 15000
    mode = min(high, max(low, 3 * total_kib * 1024 / count - low - high))
    archive = os.path.join(work, 'packages', name.lower() + '.zip')
    entries = []
    with zipfile.ZipFile(archive, 'w', zipfile.ZIP_DEFLATED, compresslevel=6) as packed:
        for i in range(count):
            folder = i * folders // count
            length = int(random.triangular(low, high, mode))
            lines = []
            size = 0
            while size < length:
                line = '%.4f,%.4f,"%s %s","%s %d, %s"\n' % (
                    random.uniform(8.0, 9.9), random.uniform(48.0, 49.9), random.choice(names),
                    random.choice(names), random.choice(streets), random.randint(1, 99), random.choice(towns))
                lines.append(line)
                size += len(line)
            text = ''.join(lines).encode()[:length]
            local = 'poi/d%02d/f%04d.csv' % (folder, i)
            packed.writestr(local, text)
            entries.append(('ZORIVAN\\POI\\d%02d\\f%04d.csv' % (folder, i), local,
                            hashlib.md5(text).hexdigest().upper(), len(text)))
    write_command(work, name, archive, entries, platform=0)


def write_map(work, map_mb):
    """One map of MAP_MB MiB in WORK/packages/map.zip (already compressed data, as maps are) and
    WORK/commands-map.xml installing it."""
    mapzip = os.path.join(work, 'packages', 'map.zip')
    client = 'ZORIVAN/MAP/europe.map'
    digest = hashlib.md5()
    with zipfile.ZipFile(mapzip, 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as archive:
        with archive.open(zipfile.ZipInfo(client), 'w', force_zip64=True) as out:
            block = os.urandom(1 << 20)
            for i in range(map_mb):
                chunk = block[i % 7:] + block[:i % 7]
                out.write(chunk)
                digest.update(chunk)
    write_command(work, 'Map', mapzip, [(client, client, digest.hexdigest(), map_mb << 20)])


def write_hashless_files(work, name, count, description_bytes, versions=(1,)):
    """A package of COUNT small files (20 to 200 bytes) without digests in its description, whose device
    and archive paths are long enough that the description holds about DESCRIPTION_BYTES of text (one
    description of this shape was 30 MB in a 684 KB archive): `content/rNNN/aNNNN/...` in the archive,
    `ZORIVAN\\Content\\...` on the device, 250 files to a folder. One command document for each of VERSIONS
    (write_command); returns the length of the last one's install description."""
    import random
    random.seed(13)
    # One entry without its two paths, and the two paths without their common stem.
    fixed = len('<file file_size="000"><client updateflag="0" platform="0"></client><local></local></file>')
    paths = len('content/r000/a0000/f000000_.dat') + len('ZORIVAN\\Content\\r000\\a0000\\f000000_.dat')
    stem = max(8, (description_bytes // count - fixed - paths) // 2)
    words = ['area', 'region', 'tiles', 'layer', 'index', 'points', 'shapes', 'names', 'roads', 'sector']
    archive = os.path.join(work, 'packages', name.lower() + '.zip')
    entries = []
    with zipfile.ZipFile(archive, 'w', zipfile.ZIP_DEFLATED, compresslevel=6) as packed:
        for i in range(count):
            folder = 'r%03d/a%04d' % (i // 25000, i // 250)
            tail = '_'.join(words[(i + k) % len(words)] for k in range(stem // 4 + 1))[:stem]
            local = 'content/%s/f%06d_%s.dat' % (folder, i, tail)
            text = ('%06d ' % i + ' '.join(random.choice(words) for _ in range(random.randint(2, 25)))).encode()
            packed.writestr(local, text)
            client = 'ZORIVAN\\Content\\' + local[len('content/'):].replace('/', '\\')
            entries.append((client, local, None, len(text)))
    for version in versions:
        length = write_command(work, name, archive, entries, platform=0, version=version)
    return length
