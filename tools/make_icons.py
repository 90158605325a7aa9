#!/usr/bin/env python3
"""Draws the program's icon in the hicolor sizes and writes them as PNG files,
and the window's icon into the game's resources.

Two chat bubbles on a rounded green square: the game is a chat. Each size is
drawn on its own (four samples per pixel each way), so small sizes stay crisp
instead of being scaled down. Output is deterministic. Standard library only.

    python3 tools/make_icons.py
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "packaging", "icons")
SIZES = (16, 32, 48, 64, 128, 256, 512)
# The window's own icon, read by the game from its resources.
WINDOW_ICON = os.path.join(HERE, "..", "content", "Resources", "icon.png")
WINDOW_ICON_SIZE = 128


def rounded_box(x, y, cx, cy, hw, hh, r):
    """Signed distance to a rounded rectangle (negative inside)."""
    qx = abs(x - cx) - hw + r
    qy = abs(y - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def triangle_tail(x, y, ax, ay, bx, by, tx, ty):
    """True inside the triangle (a, b, t): the bubble's tail."""
    def side(px, py, qx, qy):
        return (qx - px) * (y - py) - (qy - py) * (x - px)
    d1, d2, d3 = side(ax, ay, bx, by), side(bx, by, tx, ty), side(tx, ty, ax, ay)
    return (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0)


BACK = (46, 160, 103)
LEFT = (255, 255, 255)
RIGHT = (255, 226, 122)
DOTS = (46, 160, 103)


def colour_at(x, y):
    """The icon on the unit square: an RGBA tuple, alpha 0 outside the tile."""
    if rounded_box(x, y, 0.5, 0.5, 0.46, 0.46, 0.2) > 0:
        return None
    if rounded_box(x, y, 0.6, 0.67, 0.28, 0.14, 0.12) <= 0 or triangle_tail(
            x, y, 0.72, 0.74, 0.84, 0.74, 0.86, 0.9):
        return RIGHT
    if rounded_box(x, y, 0.42, 0.34, 0.3, 0.16, 0.13) <= 0 or triangle_tail(
            x, y, 0.2, 0.4, 0.32, 0.4, 0.14, 0.56):
        if any(math.hypot(x - dx, y - 0.34) < 0.045 for dx in (0.3, 0.42, 0.54)):
            return DOTS
        return LEFT
    return BACK


def render(size):
    samples = 4
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) / size,
                                  (py + (sy + 0.5) / samples) / size)
                    if c:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        acc[3] += 255
            n = samples * samples
            covered = acc[3] // 255
            if covered:
                row += bytes((acc[0] // covered, acc[1] // covered, acc[2] // covered,
                              acc[3] // n))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    data = zlib.compress(b"".join(rows), 9)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) +
                chunk(b"IEND", b""))


def main():
    for size in SIZES:
        folder = os.path.join(OUT, "%dx%d" % (size, size))
        os.makedirs(folder, exist_ok=True)
        rows = render(size)
        write_png(os.path.join(folder, "kaiwa.png"), size, rows)
        if size == WINDOW_ICON_SIZE:
            write_png(WINDOW_ICON, size, rows)


if __name__ == "__main__":
    main()
