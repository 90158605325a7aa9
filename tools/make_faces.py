#!/usr/bin/env python3
"""Draws the chat face pictures and writes them as PNG files.

Each face is a friendly cartoon bust on a round coloured badge in a white
frame with a thin outer line, 128x128 RGBA (drawn at 256 and box-filtered down),
transparent outside the badge. Shapes are signed-distance functions painted
back to front at 4x4 samples per pixel and box-filtered down, so edges are
smooth without any imaging library. Output is deterministic: running the
script again gives byte-identical files. Standard library only.

    python3 tools/make_faces.py [output_dir]

Writes face_00.png (the player) ... face_NN.png and faces.json into
content/Resources/Faces unless told otherwise.
"""

import json
import math
import os
import struct
import sys
import zlib

SIZE = 256                  # drawing space; the shapes below are laid out in it
OUT = 128                   # pixels written: near the size a face is shown at, so the
                            # renderer's linear filter does not skip the frame's thin line
SS = 4                      # samples per pixel along each axis
BADGE = (128.0, 128.0, 124.0)
RIM = 9.0                   # white rim of the badge
EDGE = 7.0                  # thin outer line, so the frame reads on a light page
EDGE_COLOR = "#b9ae9c"

INF = float("inf")
FULL = (0.0, 0.0, float(SIZE), float(SIZE))


# ---------------------------------------------------------------- shapes --
# A shape is (f, bbox): f(x, y) <= 0 inside; bbox bounds the inside so the
# painter only visits samples that can be hit. f need only be a true distance
# near the edge where it matters for the sign, which is all the painter uses.

def _union_box(a, b):
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def _inter_box(a, b):
    return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


def circle(cx, cy, r):
    return (lambda x, y: math.hypot(x - cx, y - cy) - r,
            (cx - r, cy - r, cx + r, cy + r))


def ellipse(cx, cy, rx, ry, rot=0.0):
    m = min(rx, ry)
    if rot == 0.0:
        def f(x, y):
            return (math.hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * m
        return f, (cx - rx, cy - ry, cx + rx, cy + ry)
    c, s = math.cos(rot), math.sin(rot)

    def fr(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * c + dy * s, -dx * s + dy * c
        return (math.hypot(u / rx, v / ry) - 1.0) * m
    r = max(rx, ry)
    return fr, (cx - r, cy - r, cx + r, cy + r)


def rbox(cx, cy, hw, hh, r=0.0):
    def f(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return f, (cx - hw, cy - hh, cx + hw, cy + hh)


def polyline(points, w):
    """A stroke of width w along the points, with round ends."""
    segs = []
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        dx, dy = bx - ax, by - ay
        segs.append((ax, ay, dx, dy, dx * dx + dy * dy or 1e-9))
    h = w / 2.0

    def f(x, y):
        best = INF
        for ax, ay, dx, dy, ll in segs:
            t = ((x - ax) * dx + (y - ay) * dy) / ll
            t = 0.0 if t < 0.0 else (1.0 if t > 1.0 else t)
            d = math.hypot(x - ax - t * dx, y - ay - t * dy)
            if d < best:
                best = d
        return best - h
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return f, (min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h)


def bezier_points(p0, p1, p2, n=18):
    pts = []
    for i in range(n + 1):
        t = i / n
        a, b, c = (1 - t) ** 2, 2 * (1 - t) * t, t * t
        pts.append((a * p0[0] + b * p1[0] + c * p2[0], a * p0[1] + b * p1[1] + c * p2[1]))
    return pts


def curve(p0, p1, p2, w):
    return polyline(bezier_points(p0, p1, p2), w)


def polygon(points):
    n = len(points)

    def f(x, y):
        d = INF
        sign = 1.0
        j = n - 1
        for i in range(n):
            xi, yi = points[i]
            xj, yj = points[j]
            ex, ey = xj - xi, yj - yi
            wx, wy = x - xi, y - yi
            ll = ex * ex + ey * ey or 1e-9
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
            bx, by = wx - ex * t, wy - ey * t
            dd = bx * bx + by * by
            if dd < d:
                d = dd
            c1 = y >= yi
            c2 = y < yj
            c3 = ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                sign = -sign
            j = i
        return sign * math.sqrt(d)
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return f, (min(xs), min(ys), max(xs), max(ys))


def below(fn):
    """Everything below the curve y = fn(x) (larger y is lower)."""
    return (lambda x, y: fn(x) - y), FULL


def above_y(y0):
    return (lambda x, y: y - y0), (0.0, 0.0, float(SIZE), y0)


def below_y(y0):
    return (lambda x, y: y0 - y), (0.0, y0, float(SIZE), float(SIZE))


def union(*shapes):
    fs = [s[0] for s in shapes]
    box = shapes[0][1]
    for s in shapes[1:]:
        box = _union_box(box, s[1])
    return (lambda x, y: min(f(x, y) for f in fs)), box


def inter(a, b):
    fa, fb = a[0], b[0]
    return (lambda x, y: max(fa(x, y), fb(x, y))), _inter_box(a[1], b[1])


def minus(a, b):
    fa, fb = a[0], b[0]
    return (lambda x, y: max(fa(x, y), -fb(x, y))), a[1]


def ring(cx, cy, r, w):
    return (lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2.0,
            (cx - r - w, cy - r - w, cx + r + w, cy + r + w))


def arc_lower(cx, cy, r, w, cut=0.0):
    """Lower part of a ring: a smile."""
    return inter(ring(cx, cy, r, w), below_y(cy + cut))


def arc_upper(cx, cy, r, w, cut=0.0):
    """Upper part of a ring: a closed happy eye."""
    return inter(ring(cx, cy, r, w), above_y(cy - cut))


# ---------------------------------------------------------------- canvas --

def hexrgb(h):
    h = h.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16))


def shade(rgb, k):
    """k < 0 darkens toward black, k > 0 lightens toward white."""
    if k < 0:
        return tuple(int(round(c * (1 + k))) for c in rgb)
    return tuple(int(round(c + (255 - c) * k)) for c in rgb)


class Canvas:
    def __init__(self, background):
        self.n = SIZE * SS
        r, g, b = background
        count = self.n * self.n
        self.r = [float(r)] * count
        self.g = [float(g)] * count
        self.b = [float(b)] * count

    def paint(self, shape, rgb, alpha=1.0):
        f, (x0, y0, x1, y1) = shape
        n = self.n
        sx0 = max(0, int(math.floor(x0 * SS)) - 1)
        sy0 = max(0, int(math.floor(y0 * SS)) - 1)
        sx1 = min(n, int(math.ceil(x1 * SS)) + 1)
        sy1 = min(n, int(math.ceil(y1 * SS)) + 1)
        if sx0 >= sx1 or sy0 >= sy1:
            return
        cr, cg, cb = (float(c) for c in rgb)
        keep = 1.0 - alpha
        R, G, B = self.r, self.g, self.b
        xs = [(sx + 0.5) / SS for sx in range(sx0, sx1)]
        for sy in range(sy0, sy1):
            y = (sy + 0.5) / SS
            base = sy * n
            for i, x in enumerate(xs):
                if f(x, y) <= 0.0:
                    k = base + sx0 + i
                    if alpha >= 1.0:
                        R[k] = cr
                        G[k] = cg
                        B[k] = cb
                    else:
                        R[k] = R[k] * keep + cr * alpha
                        G[k] = G[k] * keep + cg * alpha
                        B[k] = B[k] * keep + cb * alpha

    def to_rgba(self):
        """Box-filters the samples down to OUT pixels; alpha is the share on the badge."""
        cx, cy, cr = BADGE
        n = self.n
        per = SS * SIZE // OUT      # samples per output pixel along each axis
        out = bytearray()
        inv = 1.0 / SS
        for py in range(OUT):
            out.append(0)  # PNG filter type: none
            for px in range(OUT):
                sr = sg = sb = 0.0
                hits = 0
                for j in range(per):
                    sy = py * per + j
                    y = (sy + 0.5) * inv
                    base = sy * n
                    for i in range(per):
                        sx = px * per + i
                        x = (sx + 0.5) * inv
                        if (x - cx) ** 2 + (y - cy) ** 2 <= cr * cr:
                            k = base + sx
                            sr += self.r[k]
                            sg += self.g[k]
                            sb += self.b[k]
                            hits += 1
                if hits:
                    out += bytes((int(sr / hits + 0.5), int(sg / hits + 0.5),
                                  int(sb / hits + 0.5), int(255 * hits / (per * per) + 0.5)))
                else:
                    out += b"\0\0\0\0"
        return bytes(out)


def write_png(path, rgba):
    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))
    head = struct.pack(">IIBBBBB", OUT, OUT, 8, 6, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head)
           + chunk(b"IDAT", zlib.compress(rgba, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


# ------------------------------------------------------------ the people --

INK = hexrgb("#3b2a2a")
WHITE = (255, 255, 255)
MOUTH = hexrgb("#9c3b3b")
TONGUE = hexrgb("#f08080")
CHEEK = hexrgb("#ff8a8a")

HX, HY = 128.0, 122.0       # head centre


class Person:
    """Everything that tells one face from another."""

    def __init__(self, name, who, **kw):
        self.name = name
        self.who = who
        self.bg = hexrgb(kw.pop("bg"))
        self.skin = hexrgb(kw.pop("skin"))
        self.hair = hexrgb(kw.pop("hair"))
        self.cloth = hexrgb(kw.pop("cloth"))
        self.style = kw.pop("style")
        self.head = kw.pop("head", (60.0, 64.0))
        self.eyes = kw.pop("eyes", "round")
        self.eye_gap = kw.pop("eye_gap", 22.0)
        self.eye_y = kw.pop("eye_y", 126.0)
        self.eye_size = kw.pop("eye_size", 1.0)
        self.brows = kw.pop("brows", "soft")
        self.brow_color = hexrgb(kw.pop("brow_color")) if "brow_color" in kw else None
        self.mouth = kw.pop("mouth", "smile")
        self.lashes = kw.pop("lashes", False)
        self.glasses = kw.pop("glasses", None)
        self.extras = kw.pop("extras", ())
        self.collar = kw.pop("collar", "round")
        self.accent = hexrgb(kw.pop("accent", "#ffffff"))
        assert not kw, kw


def draw(p):
    c = Canvas(p.bg)
    rx, ry = p.head
    skin_dark = shade(p.skin, -0.12)
    hair_dark = shade(p.hair, -0.25)
    head = ellipse(HX, HY, rx, ry)

    # Halo of light behind the head, for depth on the flat badge.
    c.paint(circle(128, 112, 96), shade(p.bg, 0.18))

    back_hair(c, p)

    # Body, neck.
    body = ellipse(128, 262, 96, 66)
    c.paint(body, p.cloth)
    c.paint(rbox(128, 186, 17, 24, 8), skin_dark)
    c.paint(ellipse(128, 178, 20, 12), shade(skin_dark, -0.08))
    clothes(c, p)

    # Ears and head.
    for side in (-1, 1):
        c.paint(ellipse(HX + side * (rx - 3), HY + 6, 10, 13), p.skin)
        c.paint(ellipse(HX + side * (rx - 1), HY + 6, 5, 7), skin_dark)
    c.paint(head, p.skin)

    front_hair(c, p, head)
    face(c, p)
    for extra in p.extras:
        EXTRAS[extra](c, p)

    # A white rim with a thin warm-grey line outside it frames the badge.
    c.paint(ring(BADGE[0], BADGE[1], BADGE[2] - RIM / 2.0, RIM), WHITE)
    c.paint(ring(BADGE[0], BADGE[1], BADGE[2] - EDGE / 2.0, EDGE), hexrgb(EDGE_COLOR))
    return c


# Hair ---------------------------------------------------------------------

def back_hair(c, p):
    rx, ry = p.head
    st = p.style
    if st == "long":
        c.paint(union(ellipse(HX, HY - 2, rx + 12, ry + 8),
                      rbox(HX, HY + 52, rx + 10, 58, 26)), p.hair)
    elif st == "bob":
        c.paint(union(ellipse(HX, HY, rx + 12, ry + 6),
                      rbox(HX, HY + 30, rx + 13, 42, 22)), p.hair)
        # The curl at the ends of the bob.
        for side in (-1, 1):
            c.paint(circle(HX + side * (rx + 4), HY + 66, 13), p.hair)
    elif st == "ponytail":
        tail = union(ellipse(HX + rx + 14, HY - 8, 16, 30, 0.5),
                     ellipse(HX + rx + 22, HY + 22, 11, 24, 0.25))
        c.paint(tail, p.hair)
        c.paint(curve((HX + rx + 8, HY - 22), (HX + rx + 20, HY + 2),
                      (HX + rx + 20, HY + 30), 3), shade(p.hair, 0.22), 0.5)
    elif st == "bun":
        c.paint(circle(HX, HY - ry - 6, 24), p.hair)
        c.paint(curve((HX - 14, HY - ry - 14), (HX, HY - ry - 26),
                      (HX + 14, HY - ry - 14), 3), shade(p.hair, -0.1))
    elif st == "curly":
        for i in range(11):
            a = math.pi * (0.95 + 1.1 * i / 10.0)
            c.paint(circle(HX + math.cos(a) * (rx + 4), HY - 8 + math.sin(a) * (ry + 2), 17),
                    p.hair)


def front_hair(c, p, head):
    rx, ry = p.head
    st = p.style
    hair = p.hair
    shine = shade(hair, 0.3)
    inner = ellipse(HX, HY + 4, rx - 5, ry - 2)

    if st == "side":        # short, swept to one side, a few points
        cap = inter(ellipse(HX, HY - 4, rx + 5, ry + 4), above_y(HY + 4))

        def fringe(x):
            t = (x - (HX - rx)) / (2 * rx)
            # Sharp minima of |sin| become locks pointing down over the brow.
            base = HY - 28 + 14 * t
            return base + 8 * (1.0 - abs(math.sin(t * math.pi * 3.5)))
        c.paint(minus(cap, inter(inner, below(fringe))), hair)
        c.paint(curve((HX - 34, HY - 52), (HX - 6, HY - 66), (HX + 26, HY - 56), 5), shine, 0.45)

    elif st == "neat":      # short, parted, tidy
        cap = inter(ellipse(HX, HY - 6, rx + 3, ry + 2), above_y(HY - 4))

        def fringe(x):
            if x < HX - 16:
                return HY - 30 + (HX - 16 - x) * 0.25
            return HY - 40 + (x - HX) * 0.18
        c.paint(minus(cap, inter(inner, below(fringe))), hair)
        c.paint(curve((HX - 16, HY - 60), (HX - 18, HY - 48), (HX - 16, HY - 34), 2.5),
                shade(hair, 0.18))
        c.paint(curve((HX - 2, HY - 58), (HX + 26, HY - 62), (HX + 40, HY - 50), 4), shine, 0.35)

    elif st == "spiky":     # points all over the top
        spikes = []
        for i in range(7):
            a = math.pi * (1.08 + 0.84 * i / 6.0)
            bx, by = HX + math.cos(a) * (rx - 6), HY - 6 + math.sin(a) * (ry - 6)
            tx, ty = HX + math.cos(a) * (rx + 20), HY - 10 + math.sin(a) * (ry + 18)
            n = (-math.sin(a) * 13, math.cos(a) * 13)
            spikes.append(polygon([(bx - n[0], by - n[1]), (tx, ty), (bx + n[0], by + n[1])]))
        cap = inter(ellipse(HX, HY - 6, rx + 5, ry + 3), above_y(HY + 2))

        def fringe(x):
            t = (x - (HX - rx)) / (2 * rx)
            return HY - 28 - 9 * abs(math.sin(t * math.pi * 4.0))
        c.paint(union(*spikes), hair)
        c.paint(minus(cap, inter(inner, below(fringe))), hair)
        c.paint(curve((HX - 26, HY - 56), (HX, HY - 68), (HX + 24, HY - 58), 4), shine, 0.4)

    elif st in ("long", "bob"):
        cap = ellipse(HX, HY - 4, rx + 7, ry + 5)
        if st == "long":
            def fringe(x):
                t = (x - (HX - rx)) / (2 * rx)
                return HY - 26 + 4 * math.sin(t * math.pi * 5.0) - 6 * (1 - 4 * (t - 0.5) ** 2)
            locks = [rbox(HX + s * (rx + 1), HY + 24, 11, 52, 10) for s in (-1, 1)]
        else:
            def fringe(x):
                # Swept from the left: low on the left, lifting to the right.
                return HY - 22 - (x - (HX - rx)) * 0.22
            locks = [rbox(HX + s * (rx + 2), HY + 14, 10, 40, 10) for s in (-1, 1)]
        c.paint(minus(cap, inter(inner, below(fringe))), hair)
        for lock in locks:
            c.paint(lock, hair)
        c.paint(curve((HX - 30, HY - 56), (HX, HY - 70), (HX + 30, HY - 56), 5), shine, 0.45)

    elif st == "ponytail":
        cap = ellipse(HX, HY - 4, rx + 5, ry + 3)

        def fringe(x):
            t = (x - (HX - rx)) / (2 * rx)
            return HY - 28 + 6 * math.sin(t * math.pi * 6.0) + 8 * (t - 0.5) ** 2 * 4
        c.paint(minus(inter(cap, above_y(HY + 10)), inter(inner, below(fringe))), hair)
        c.paint(curve((HX - 30, HY - 54), (HX - 4, HY - 68), (HX + 26, HY - 58), 5), shine, 0.45)

    elif st == "bun":       # swept back, soft waves, no fringe
        cap = inter(ellipse(HX, HY - 4, rx + 5, ry + 3), above_y(HY + 2))

        def line(x):
            return HY - 40 + ((x - HX) / rx) ** 2 * 26
        c.paint(minus(cap, inter(inner, below(line))), hair)
        for dx in (-22, 0, 22):
            c.paint(curve((HX + dx - 12, HY - 44 + abs(dx) * 0.3), (HX + dx, HY - 58),
                          (HX + dx + 12, HY - 44 + abs(dx) * 0.3), 2.5),
                    shade(hair, -0.1))

    elif st == "curly":
        def line(x):
            return HY - 36 + ((x - HX) / rx) ** 2 * 30
        cap = inter(ellipse(HX, HY - 6, rx + 6, ry + 4), above_y(HY + 6))
        c.paint(minus(cap, inter(inner, below(line))), hair)
        for i in range(7):
            x = HX - 42 + i * 14
            y = line(x) - 4
            c.paint(circle(x, y, 10), hair)
        for i in range(9):
            a = math.pi * (1.05 + 0.9 * i / 8.0)
            x, y = HX + math.cos(a) * (rx - 6), HY - 14 + math.sin(a) * (ry - 10)
            c.paint(curve((x - 6, y + 2), (x, y - 5), (x + 6, y + 2), 2.2), shade(hair, -0.14), 0.7)

    elif st == "bald":      # a grey fringe round the sides only
        for s in (-1, 1):
            tuft = union(ellipse(HX + s * (rx - 4), HY - 8, 9, 17),
                         ellipse(HX + s * (rx - 8), HY - 22, 8, 10))
            c.paint(inter(tuft, ellipse(HX, HY, rx + 4, ry + 4)), hair)
        c.paint(curve((HX - 24, HY - 50), (HX - 4, HY - 60), (HX + 16, HY - 54), 6),
                shade(p.skin, 0.35), 0.6)


# Face -----------------------------------------------------------------------

def face(c, p):
    ey = p.eye_y
    k = p.eye_size
    brow = p.brow_color or shade(p.hair, -0.3)
    for s in (-1, 1):
        ex = HX + s * p.eye_gap
        if p.eyes == "round":
            c.paint(ellipse(ex, ey, 6.5 * k, 8.5 * k), INK)
            c.paint(circle(ex - 2.0 * k, ey - 3.2 * k, 2.5 * k), WHITE)
            c.paint(circle(ex + 2.2 * k, ey + 3.0 * k, 1.2 * k), WHITE)
        elif p.eyes == "happy":
            c.paint(arc_upper(ex, ey + 4, 7.5 * k, 3.4), INK)
        elif p.eyes == "calm":      # half-closed, kind
            c.paint(inter(ellipse(ex, ey + 1, 6.5 * k, 6.5 * k), below_y(ey - 1)), INK)
            c.paint(curve((ex - 8, ey - 1), (ex, ey - 3), (ex + 8, ey - 1), 2.6), INK)
        if p.lashes and p.eyes != "happy":
            c.paint(curve((ex + s * 5.5 * k, ey - 6 * k), (ex + s * 9 * k, ey - 8 * k),
                          (ex + s * 10.5 * k, ey - 11 * k), 2.2), INK)

        # Brows.
        bx, by = ex, ey - 18
        if p.brows == "soft":
            c.paint(curve((bx - 8, by + 2), (bx, by - 3), (bx + 8, by + 2), 3.4), brow)
        elif p.brows == "worried":  # inner ends raised
            c.paint(curve((bx - s * 9, by - 4), (bx - s * 1, by - 3), (bx + s * 8, by + 3), 3.4), brow)
        elif p.brows == "bold":
            c.paint(curve((bx - s * 9, by + 2), (bx, by - 5), (bx + s * 9, by - 1), 5.0), brow)
        elif p.brows == "bushy":
            c.paint(curve((bx - s * 10, by), (bx, by - 6), (bx + s * 11, by + 3), 6.5), brow)

    # Cheeks and nose.
    for s in (-1, 1):
        c.paint(ellipse(HX + s * 36, ey + 22, 9, 5.5), CHEEK, 0.35)
    c.paint(arc_lower(HX, ey + 10, 4.0, 2.6, 1.0), shade(p.skin, -0.3))

    my = ey + 30
    if p.mouth == "smile":
        c.paint(arc_lower(HX, my - 10, 13, 3.6, 5.0), INK)
    elif p.mouth == "gentle":
        c.paint(arc_lower(HX, my - 8, 9, 3.2, 5.0), INK)
    elif p.mouth == "open":
        m = inter(ellipse(HX, my - 3, 14, 13), below_y(my - 4))
        c.paint(m, MOUTH)
        c.paint(inter(m, circle(HX, my + 12, 9)), TONGUE)
    elif p.mouth == "grin":
        m = inter(ellipse(HX, my - 5, 18, 15), below_y(my - 5))
        c.paint(m, MOUTH)
        c.paint(inter(m, circle(HX, my + 14, 10)), TONGUE)
        c.paint(inter(m, above_y(my)), WHITE)
    elif p.mouth == "gap":          # a child's grin with one tooth missing
        m = inter(ellipse(HX, my - 5, 17, 15), below_y(my - 5))
        c.paint(m, MOUTH)
        c.paint(inter(m, circle(HX, my + 14, 10)), TONGUE)
        c.paint(minus(inter(m, above_y(my - 0.5)), rbox(HX + 5, my - 2.5, 3.2, 4)), WHITE)

    if p.glasses:
        frame = hexrgb(p.glasses)
        lens_r = 12.5
        for s in (-1, 1):
            ex = HX + s * p.eye_gap
            c.paint(circle(ex, ey, lens_r), WHITE, 0.18)
            c.paint(ring(ex, ey, lens_r, 3.0), frame)
            c.paint(polyline([(ex + s * lens_r, ey - 2), (HX + s * (p.head[0] - 2), ey - 5)], 2.6), frame)
        c.paint(curve((HX - p.eye_gap + lens_r, ey - 1), (HX, ey - 6),
                      (HX + p.eye_gap - lens_r, ey - 1), 2.6), frame)


# Clothes ----------------------------------------------------------------------

def clothes(c, p):
    col = p.collar
    dark = shade(p.cloth, -0.18)
    if col == "round":
        c.paint(inter(ellipse(128, 196, 26, 12), below_y(196)), shade(p.skin, -0.12))
        c.paint(inter(ring(128, 196, 26, 5), below_y(196)), dark)
    elif col == "hoodie":
        c.paint(union(ellipse(92, 210, 30, 14, -0.35), ellipse(164, 210, 30, 14, 0.35)), dark)
        c.paint(inter(ellipse(128, 198, 22, 14), below_y(196)), shade(p.skin, -0.12))
        for s in (-1, 1):
            c.paint(polyline([(128 + s * 12, 210), (128 + s * 14, 236)], 3), p.accent)
            c.paint(circle(128 + s * 14, 238, 3.2), p.accent)
    elif col == "suit":
        shirt = polygon([(106, 202), (150, 202), (128, 256)])
        c.paint(shirt, WHITE)
        c.paint(polygon([(124, 206), (132, 206), (135, 240), (128, 256), (121, 240)]), p.accent)
        c.paint(polygon([(124, 202), (132, 202), (130, 210), (126, 210)]), shade(p.accent, -0.2))
        for s in (-1, 1):
            c.paint(polygon([(128 + s * 22, 198), (128 + s * 4, 214), (128 + s * 12, 222)]), WHITE)
            c.paint(polyline([(128 + s * 24, 204), (128 + s * 8, 256)], 3), dark)
    elif col == "shirt":       # collared shirt under a cardigan
        c.paint(polygon([(108, 202), (148, 202), (128, 246)]), p.accent)
        for s in (-1, 1):
            c.paint(polygon([(128 + s * 22, 198), (128 + s * 2, 214), (128 + s * 14, 224)]),
                    shade(p.accent, -0.05))
        for y in (228, 244):
            c.paint(circle(128, y, 3), dark)
    elif col == "vneck":
        c.paint(polygon([(108, 200), (148, 200), (128, 230)]), shade(p.skin, -0.12))
        c.paint(polyline([(108, 200), (128, 230), (148, 200)], 4), dark)
    elif col == "blouse":
        c.paint(inter(ellipse(128, 198, 22, 11), below_y(196)), shade(p.skin, -0.12))
        for s in (-1, 1):
            c.paint(ellipse(128 + s * 16, 210, 17, 9, s * 0.35), p.accent)
        c.paint(circle(128, 213, 4), shade(p.accent, -0.25))


# Extras -----------------------------------------------------------------------

def clip_flower(c, p):
    cx, cy = HX + 44, HY - 46
    for i in range(5):
        a = -math.pi / 2 + i * 2 * math.pi / 5
        c.paint(circle(cx + math.cos(a) * 7, cy + math.sin(a) * 7, 6), hexrgb("#ffd54f"))
    c.paint(circle(cx, cy, 4.5), hexrgb("#ff8f00"))


def bandage(c, p):
    band = rbox(HX + 38, HY + 20, 11, 5, 4)
    c.paint(band, hexrgb("#f6d7b0"))
    c.paint(rbox(HX + 38, HY + 20, 4, 5, 1), hexrgb("#e8bf8f"))


def freckles(c, p):
    for s in (-1, 1):
        for dx, dy in ((-4, 0), (3, -2), (1, 4)):
            c.paint(circle(HX + s * 34 + dx, HY + 18 + dy, 1.4), shade(p.skin, -0.35))


def headband(c, p):
    rx, ry = p.head
    band = inter(inter(ring(HX, HY + 32, ry + 2, 11), above_y(HY - 20)),
                 ellipse(HX, HY - 4, rx + 8, ry + 6))
    c.paint(band, p.accent)
    c.paint(inter(inter(ring(HX, HY + 32, ry + 2, 3), above_y(HY - 20)),
                  ellipse(HX, HY - 4, rx + 8, ry + 6)), WHITE)


def ribbon(c, p):
    cx, cy = HX + p.head[0] + 6, HY - 40
    pink = hexrgb("#ff6fa5")
    c.paint(polygon([(cx, cy), (cx - 16, cy - 11), (cx - 14, cy + 10)]), pink)
    c.paint(polygon([(cx, cy), (cx + 16, cy - 11), (cx + 14, cy + 10)]), pink)
    c.paint(circle(cx, cy, 5), shade(pink, -0.2))


def earrings(c, p):
    for s in (-1, 1):
        c.paint(circle(HX + s * (p.head[0] - 1), HY + 24, 4.5), p.accent)


def mustache(c, p):
    my = p.eye_y + 20
    white = hexrgb("#f2f2f2")
    for s in (-1, 1):
        c.paint(ellipse(HX + s * 10, my, 12, 6.5, s * -0.25), white)
    c.paint(circle(HX, my - 2, 5), white)
    c.paint(arc_lower(HX, my + 3, 7, 3.0, 3.0), INK)


def wrinkles(c, p):
    line = shade(p.skin, -0.22)
    for s in (-1, 1):
        ex = HX + s * p.eye_gap
        c.paint(curve((ex + s * 11, p.eye_y - 4), (ex + s * 14, p.eye_y), (ex + s * 11, p.eye_y + 4), 1.8),
                line)
    c.paint(curve((HX - 14, HY - 40), (HX, HY - 43), (HX + 14, HY - 40), 1.8), line)


def pearls(c, p):
    for i in range(9):
        a = math.pi * (0.18 + 0.64 * i / 8.0)
        c.paint(circle(128 + math.cos(a) * 30, 190 + math.sin(a) * 22, 3.6), hexrgb("#fbf7ee"))


EXTRAS = {
    "clip_flower": clip_flower, "bandage": bandage, "freckles": freckles,
    "headband": headband, "ribbon": ribbon, "earrings": earrings,
    "mustache": mustache, "wrinkles": wrinkles, "pearls": pearls,
}


PEOPLE = [
    Person("You", "the player, right side", bg="#7fc8c0", skin="#f2c9a0", hair="#4a3326",
           cloth="#3d5a80", style="side", collar="hoodie", accent="#f4f1de"),
    Person("Misaki", "friend, Story0: birthday present", bg="#f6a6b8", skin="#f7d5b5", hair="#8b5a3c",
           cloth="#fff3e0", style="long", lashes=True, mouth="open", collar="blouse",
           accent="#f48fb1", extras=("clip_flower",)),
    Person("Yamamoto", "colleague, Story1: documents", bg="#8fb4e8", skin="#eec39a", hair="#24272e",
           cloth="#34495e", style="neat", brows="worried", mouth="gentle", glasses="#1f2a44",
           collar="suit", accent="#d64545"),
    Person("Sota", "younger brother, Story2: homework", bg="#ffd166", skin="#f5cba7", hair="#1e1a1d",
           cloth="#ff8c42", style="spiky", head=(62.0, 60.0), eye_size=1.2, eye_y=128.0,
           brows="bold", mouth="gap", extras=("bandage",)),
    Person("Mrs Sato", "neighbour, Story3: missing cat", bg="#f4b183", skin="#f0c8a8", hair="#b9b7c2",
           cloth="#8e5b8c", style="curly", eye_size=0.85, mouth="smile", collar="vneck",
           extras=("wrinkles",)),
    Person("Mother", "Story4: new smartphone", bg="#f08a7e", skin="#e9b98f", hair="#7a3b2e",
           cloth="#e0a526", style="bob", lashes=True, mouth="smile", collar="round",
           accent="#fff8e1", extras=("earrings",)),
    Person("Kenta", "friend, Story5: curry", bg="#9bd98b", skin="#b97848", hair="#3a2418",
           cloth="#2a9d8f", style="spiky", brows="bold", mouth="grin", collar="round",
           accent="#e63946", extras=("headband",)),
    Person("Haruka", "junior, Story6: meeting place", bg="#a8d8f0", skin="#f8d9c0", hair="#2b2230",
           cloth="#f9e79f", style="ponytail", lashes=True, eye_size=1.1, mouth="open",
           collar="blouse", accent="#ffffff", extras=("ribbon",)),
    Person("Grandpa", "Story7: golden wedding", bg="#d9c29a", skin="#e2b48c",
           hair="#d6d6d6", cloth="#4f6d4a", style="bald", head=(60.0, 66.0), eye_size=0.75,
           brows="bushy", brow_color="#eeeeee", mouth="gentle", collar="shirt",
           accent="#f5f0e6", extras=("mustache", "wrinkles")),
    Person("Grandma", "Story7: golden wedding, end", bg="#c3b1e1", skin="#f3d2b8",
           hair="#f1f1f4", cloth="#3a7d7c", style="bun", eyes="happy", brow_color="#a9a9b3",
           mouth="smile", glasses="#8a5a44", collar="round", extras=("pearls", "wrinkles")),
]


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = argv[0] if argv else os.path.join(root, "content", "Resources", "Faces")
    os.makedirs(out, exist_ok=True)
    textures, names = [], []
    for i, person in enumerate(PEOPLE):
        file = f"face_{i:02d}.png"
        write_png(os.path.join(out, file), draw(person).to_rgba())
        textures.append(f"Faces/{file}")
        names.append(f"{person.name} ({person.who})")
        print(file, person.name)
    with open(os.path.join(out, "faces.json"), "w", encoding="utf-8", newline="\n") as f:
        json.dump({"textureFace": textures, "names": names}, f, ensure_ascii=False, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main(sys.argv[1:])
