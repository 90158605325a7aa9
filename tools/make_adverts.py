#!/usr/bin/env python3
"""Draws the house adverts and the share picture, and writes them as PNG files.

The desktop's advertising stand-in shows adverts of our own for made-up sister
apps: three banners (320 x 50), three medium rectangles (300 x 250), three
interstitials (portrait, full screen) and two placement cards. The pictures are
artwork only (gradients, chat bubbles, badges); their Japanese captions are laid
over them by the game from Adverts/adverts.json, which this script writes too,
so the texts stay editable and are drawn with the game's own font.

The share picture (content/StreamingAssets/share_image.png) shows two of the chat
faces talking, composed from the face pictures of tools/make_faces.py.

Shapes are signed-distance functions painted with one pixel of anti-aliasing;
output is deterministic. Standard library only.

    python3 tools/make_adverts.py
"""

import json
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
ADVERTS = os.path.join(ROOT, "Resources", "Adverts")
FACES = os.path.join(ROOT, "Resources", "Faces")
SHARE = os.path.join(ROOT, "StreamingAssets", "share_image.png")


# ------------------------------------------------------------------ canvas --

def hex_rgb(h):
    return (int(h[1:3], 16), int(h[3:5], 16), int(h[5:7], 16))


class Canvas:
    def __init__(self, w, h, color=(255, 255, 255)):
        self.w, self.h = w, h
        self.px = [[float(c) for c in color] + [255.0] for _ in range(w * h)]

    def blend(self, i, rgb, a):
        if a <= 0.0:
            return
        p = self.px[i]
        k = 1.0 - a
        p[0] = p[0] * k + rgb[0] * a
        p[1] = p[1] * k + rgb[1] * a
        p[2] = p[2] * k + rgb[2] * a
        p[3] = p[3] * k + 255.0 * a

    def gradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(1, self.h - 1)
            c = [top[i] + (bottom[i] - top[i]) * t for i in range(3)]
            for x in range(self.w):
                self.px[y * self.w + x][:3] = c

    def shape(self, sdf, box, rgb, alpha=1.0):
        """Paints where sdf(x, y) < 0, with a one-pixel soft edge."""
        x0, y0 = max(0, int(box[0]) - 1), max(0, int(box[1]) - 1)
        x1, y1 = min(self.w, int(box[2]) + 2), min(self.h, int(box[3]) + 2)
        for y in range(y0, y1):
            for x in range(x0, x1):
                d = sdf(x + 0.5, y + 0.5)
                cover = 0.5 - d
                if cover <= 0.0:
                    continue
                self.blend(y * self.w + x, rgb, alpha * min(1.0, cover))

    def image(self, other, ox, oy, scale):
        """Draws another canvas scaled by `scale` (nearest sample of a 2x2 box)."""
        w, h = int(other.w * scale), int(other.h * scale)
        for y in range(max(0, oy), min(self.h, oy + h)):
            for x in range(max(0, ox), min(self.w, ox + w)):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sy in (0.25, 0.75):
                    for sx in (0.25, 0.75):
                        u = min(other.w - 1, int((x - ox + sx) / scale))
                        v = min(other.h - 1, int((y - oy + sy) / scale))
                        q = other.px[v * other.w + u]
                        for i in range(4):
                            acc[i] += q[i] * 0.25
                a = acc[3] / 255.0
                if a > 0.0:
                    rgb = [acc[i] / a if a > 0 else 0 for i in range(3)]
                    self.blend(y * self.w + x, rgb, a)

    def save(self, path):
        rows = bytearray()
        for y in range(self.h):
            rows.append(0)
            for x in range(self.w):
                p = self.px[y * self.w + x]
                rows.extend(max(0, min(255, int(round(c)))) for c in p)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def read_png(path):
    """Reads an 8-bit RGBA, non-interlaced PNG (as tools/make_faces.py writes them)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        (n,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            if depth != 8 or ctype != 6:
                raise ValueError(path + ": not 8-bit RGBA")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * 4
    out, prev = Canvas(w, h), bytearray(stride)
    for y in range(h):
        ftype = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 255
            elif ftype == 2:
                line[i] = (line[i] + b) & 255
            elif ftype == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        for x in range(w):
            out.px[y * w + x] = [float(v) for v in line[x * 4:x * 4 + 4]]
        prev = line
    return out


# ------------------------------------------------------------------ shapes --

def rbox(cx, cy, hw, hh, r):
    def f(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return f, (cx - hw, cy - hh, cx + hw, cy + hh)


def circle(cx, cy, r):
    return (lambda x, y: math.hypot(x - cx, y - cy) - r), (cx - r, cy - r, cx + r, cy + r)


def bubble(c, cx, cy, hw, hh, rgb, tail_left, alpha=1.0):
    """A chat bubble with a small round tail at its lower corner."""
    c.shape(*rbox(cx, cy, hw, hh, min(hw, hh) * 0.9), rgb, alpha)
    tx = cx - hw * 0.85 if tail_left else cx + hw * 0.85
    r = hh * 0.32
    c.shape(*circle(tx, cy + hh * 0.8, r), rgb, alpha)


def sparkle(c, cx, cy, r, rgb, alpha=1.0):
    def f(x, y):
        dx, dy = abs(x - cx), abs(y - cy)
        return (math.sqrt(dx) + math.sqrt(dy)) ** 2 - r
    c.shape(f, (cx - r, cy - r, cx + r, cy + r), rgb, alpha)


WHITE = (255, 255, 255)

# One palette per made-up sister app: background top, bottom, accent, button.
THEMES = [
    ("#3b7dd8", "#6fb6ff", "#ffd35c", "#ff7a59"),  # カイワ2
    ("#2f9e7a", "#7fd6a8", "#fff1a8", "#f0596b"),  # ことばパズル
    ("#8a5cd6", "#d19bf0", "#ffe08a", "#ff8a3d"),  # マナークイズ
]


def decorate(c, theme, count, seed):
    """Soft circles and sparkles over the background."""
    accent = hex_rgb(theme[2])
    for i in range(count):
        t = (i * 0.618 + seed * 0.31) % 1.0
        u = (i * 0.379 + seed * 0.17) % 1.0
        r = c.h * (0.05 + 0.07 * ((i * 0.53) % 1.0))
        c.shape(*circle(t * c.w, u * c.h, r), WHITE, 0.10)
    for i in range(count // 2):
        t = (i * 0.7548 + seed * 0.41) % 1.0
        u = (i * 0.5698 + seed * 0.23) % 1.0
        sparkle(c, t * c.w, u * c.h, c.h * 0.05, accent, 0.9)


def app_icon(c, cx, cy, size, theme, k):
    """A rounded app icon with a glyph-like motif per app."""
    c.shape(*rbox(cx + size * 0.04, cy + size * 0.06, size / 2, size / 2, size * 0.22), (0, 0, 0), 0.18)
    c.shape(*rbox(cx, cy, size / 2, size / 2, size * 0.22), WHITE)
    accent, button = hex_rgb(theme[2]), hex_rgb(theme[3])
    base = hex_rgb(theme[0])
    if k == 0:
        bubble(c, cx - size * 0.08, cy - size * 0.1, size * 0.28, size * 0.17, base, True)
        bubble(c, cx + size * 0.1, cy + size * 0.16, size * 0.24, size * 0.14, button, False)
    elif k == 1:
        for j in range(4):
            gx = cx + (j % 2 - 0.5) * size * 0.36
            gy = cy + (j // 2 - 0.5) * size * 0.36
            c.shape(*rbox(gx, gy, size * 0.15, size * 0.15, size * 0.05), base if j != 2 else button)
    else:
        c.shape(*circle(cx, cy, size * 0.3), base)
        c.shape(*circle(cx, cy, size * 0.17), WHITE)
        sparkle(c, cx, cy, size * 0.12, accent)


def button(c, cx, cy, hw, hh, theme):
    c.shape(*rbox(cx, cy + hh * 0.18, hw, hh, hh), (0, 0, 0), 0.18)
    c.shape(*rbox(cx, cy, hw, hh, hh), hex_rgb(theme[3]))


# ------------------------------------------------------------------ adverts --

APPS = [
    {"name": "カイワ2 〜放課後の相談室〜", "short": "カイワ2",
     "line": "新しい相談が毎日とどく！", "long": "友だちの悩みに、あなたならどう答える？　全10話の新しいチャットストーリー。"},
    {"name": "ことばパズル", "short": "ことばパズル",
     "line": "ひらがなをつないで言葉をつくろう", "long": "1日5分の脳トレ。つないだ文字が言葉になると気持ちいい！"},
    {"name": "大人のマナークイズ", "short": "マナークイズ",
     "line": "あなたは何問わかる？", "long": "冠婚葬祭からビジネスメールまで。知って得するマナー300問。"},
]
CTA = "無料でダウンロード"


def label(text, at, size, color="#ffffff", wrap=0.0):
    entry = {"text": text, "at": [round(at[0], 3), round(at[1], 3)], "size": size, "color": color}
    if wrap:
        entry["wrap"] = wrap
    return entry


def banner(k):
    theme = THEMES[k]
    c = Canvas(640, 100)
    c.gradient(hex_rgb(theme[0]), hex_rgb(theme[1]))
    decorate(c, theme, 8, k)
    app_icon(c, 50, 50, 76, theme, k)
    button(c, 560, 50, 62, 24, theme)
    path = "Adverts/banner_%d.png" % k
    c.save(os.path.join(ROOT, "Resources", path))
    return {"picture": path, "labels": [
        label(APPS[k]["short"], (0.47, 0.34), 0.3),
        label(APPS[k]["line"], (0.47, 0.72), 0.2),
        label("開く", (0.875, 0.5), 0.24),
        label("広告", (0.955, 0.2), 0.14, "#ffffff"),
    ]}


def rectangle(k):
    theme = THEMES[k]
    c = Canvas(600, 500)
    c.gradient(hex_rgb(theme[0]), hex_rgb(theme[1]))
    decorate(c, theme, 14, k + 3)
    app_icon(c, 300, 140, 150, theme, k)
    c.shape(*rbox(300, 330, 270, 70, 26), WHITE, 0.92)
    button(c, 300, 440, 190, 34, theme)
    path = "Adverts/rectangle_%d.png" % k
    c.save(os.path.join(ROOT, "Resources", path))
    return {"picture": path, "labels": [
        label(APPS[k]["name"], (0.5, 0.62), 0.075, theme[0]),
        label(APPS[k]["line"], (0.5, 0.71), 0.055, "#33363b"),
        label(CTA, (0.5, 0.88), 0.06),
        label("広告", (0.06, 0.05), 0.045),
    ]}


def interstitial(k):
    theme = THEMES[k]
    c = Canvas(450, 800)
    c.gradient(hex_rgb(theme[0]), hex_rgb(theme[1]))
    decorate(c, theme, 22, k + 7)
    # A phone-like chat preview above the texts.
    c.shape(*rbox(225, 250, 150, 190, 28), WHITE, 0.95)
    bubble(c, 190, 150, 95, 30, hex_rgb(theme[0]), True)
    bubble(c, 255, 230, 95, 30, hex_rgb(theme[3]), False)
    bubble(c, 185, 310, 85, 30, hex_rgb(theme[0]), True, 0.85)
    app_icon(c, 225, 395, 90, theme, k)
    c.shape(*rbox(225, 560, 200, 80, 24), WHITE, 0.92)
    button(c, 225, 680, 160, 34, theme)
    path = "Adverts/interstitial_%d.png" % k
    c.save(os.path.join(ROOT, "Resources", path))
    return {"picture": path, "labels": [
        label(APPS[k]["name"], (0.5, 0.665), 0.034, theme[0]),
        label(APPS[k]["long"], (0.5, 0.725), 0.022, "#33363b", 0.82),
        label(CTA, (0.5, 0.85), 0.028),
        label("広告", (0.08, 0.03), 0.022),
    ]}


def placement(k):
    theme = THEMES[(k + 1) % len(THEMES)]
    c = Canvas(480, 640)
    c.gradient(hex_rgb(theme[1]), hex_rgb(theme[0]))
    decorate(c, theme, 16, k + 11)
    app_icon(c, 240, 200, 170, theme, (k + 1) % 3)
    c.shape(*rbox(240, 440, 210, 80, 24), WHITE, 0.92)
    button(c, 240, 570, 170, 34, theme)
    app = APPS[(k + 1) % len(APPS)]
    path = "Adverts/placement_%d.png" % k
    c.save(os.path.join(ROOT, "Resources", path))
    return {"picture": path, "labels": [
        label("クリアおめでとう！", (0.5, 0.06), 0.04),
        label(app["name"], (0.5, 0.655), 0.045, theme[0]),
        label(app["line"], (0.5, 0.735), 0.032, "#33363b"),
        label(CTA, (0.5, 0.89), 0.036),
    ]}


def share_image():
    c = Canvas(1200, 630)
    c.gradient(hex_rgb("#fdf6ec"), hex_rgb("#f3e3cf"))
    for i in range(18):
        t, u = (i * 0.618) % 1.0, (i * 0.381 + 0.2) % 1.0
        c.shape(*circle(t * 1200, u * 630, 20 + 30 * ((i * 0.53) % 1.0)), hex_rgb("#f0c98f"), 0.25)
    left = read_png(os.path.join(FACES, "face_01.png"))
    right = read_png(os.path.join(FACES, "face_00.png"))
    c.image(left, 90, 180, 1.1)
    c.image(right, 828, 180, 1.1)
    bubble(c, 560, 210, 220, 62, hex_rgb("#ffffff"), True)
    bubble(c, 640, 330, 200, 58, hex_rgb("#8fd3a7"), False)
    bubble(c, 540, 445, 170, 52, hex_rgb("#ffffff"), True)
    for j, x in enumerate((500, 560, 620)):
        c.shape(*circle(x, 445, 12), hex_rgb("#c9b49a"))
    for j, w in enumerate((300, 240)):
        c.shape(*rbox(560, 195 + j * 34, w / 2, 9, 9), hex_rgb("#d9d2c7"))
    c.shape(*rbox(640, 330, 140, 9, 9), WHITE, 0.9)
    c.save(SHARE)


def main():
    catalogue = {
        "banner": [banner(k) for k in range(3)],
        "rectangle": [rectangle(k) for k in range(3)],
        "interstitial": [interstitial(k) for k in range(3)],
        "placement": [placement(k) for k in range(2)],
    }
    with open(os.path.join(ADVERTS, "adverts.json"), "w", encoding="utf-8") as f:
        json.dump(catalogue, f, ensure_ascii=False, indent=1)
        f.write("\n")
    share_image()


if __name__ == "__main__":
    main()
