#!/usr/bin/env python3
"""Finishes the browser build's site folder: stamps the service worker with a version made from
the program's files (a new build then replaces the cached one) and draws the home-screen
icons, a speech bubble on the game's dark blue.

    web_site.py SITE_DIR"""

import hashlib
import os
import struct
import sys
import zlib


def png(path, size):
    bg, fg = (0x1E, 0x2A, 0x4A), (0xFF, 0xFF, 0xFF)
    rows = []
    cx, cy, rx, ry = size * 0.5, size * 0.45, size * 0.34, size * 0.26
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            dx, dy = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
            inside = dx * dx + dy * dy <= 1.0
            # The bubble's tail, towards the lower left.
            tx, ty = (x + 0.5) / size, (y + 0.5) / size
            tail = 0.30 <= tx <= 0.45 and 0.62 <= ty <= 0.80 and (0.45 - tx) > (ty - 0.62) * 0.8
            row += bytes(fg if inside or tail else bg)
        rows.append(bytes(row))
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    site = sys.argv[1]
    for size in (192, 512):
        target = os.path.join(site, f"icon-{size}.png")
        if not os.path.exists(target):
            png(target, size)
    digest = hashlib.sha256()
    for name in ("index.html", "kaiwa.js", "kaiwa.wasm", "kaiwa.data", "manifest.webmanifest"):
        with open(os.path.join(site, name), "rb") as f:
            digest.update(f.read())
    sw = os.path.join(site, "sw.js")
    with open(sw, encoding="utf-8") as f:
        text = f.read()
    with open(sw, "w", encoding="utf-8") as f:
        f.write(text.replace("@VERSION@", digest.hexdigest()[:16]))


if __name__ == "__main__":
    main()
