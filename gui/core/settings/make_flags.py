#!/usr/bin/env python3
"""The small pictures beside the languages and countries: "flag_small_<token>.png" for every token of
langXRef.xml. They are the program's own artwork, not national flags: three bands whose colours come
from the token, so each choice is told apart at a glance. Standard library only."""
import hashlib
import os
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

WIDTH, HEIGHT = 20, 13


def colours(token):
    digest = hashlib.sha256(token.encode()).digest()
    return [tuple(digest[i * 3:i * 3 + 3]) for i in range(3)]


def png(token):
    bands = colours(token)
    vertical = ord(token[0]) % 2 == 0
    rows = []
    for y in range(HEIGHT):
        row = bytearray([0])  # filter: none
        for x in range(WIDTH):
            if x in (0, WIDTH - 1) or y in (0, HEIGHT - 1):
                pixel = (60, 60, 60)
            else:
                pixel = bands[min(2, (x * 3) // WIDTH if vertical else (y * 3) // HEIGHT)]
            row += bytes(pixel)
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


def main(table, folder):
    root = ET.parse(table).getroot()
    tokens = {e.get("token") for e in root.iter("language")} | {e.get("token") for e in root.iter("country")}
    os.makedirs(folder, exist_ok=True)
    for token in sorted(t for t in tokens if t):
        with open(os.path.join(folder, "flag_small_%s.png" % token), "wb") as out:
            out.write(png(token))
    with open(os.path.join(folder, ".stamp"), "w") as out:
        out.write("%d\n" % len(tokens))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
