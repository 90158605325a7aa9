#!/usr/bin/env python3
"""Makes the back end's demo: a template and a scene that show every kind of drawing the
engine has (rounded sprites, textures with tint, inherited alpha, sorting order, a wrapped
Japanese paragraph, a filled bar, a scroll view of 50 rows), and the two small pictures it
uses. Standard library only; run from anywhere, it writes into content/Resources.

    python3 tools/make_demo.py
"""

import json
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "Resources")

# Layout in UI units of a 640 x 1136 canvas, y up, origin at the centre.
INK = "#2b2b33"
ACCENT = "#2f8f83"
PAPER = "#f4efe7"
ROWS = 50
ROW_STEP = 90
VIEW_W, VIEW_H = 600, 360

PARAGRAPH = (
    "これはカイワの描画デモです。日本語の文章は禁則処理を守って自動的に折り返され、"
    "「かぎかっこ」や句読点、小さな「っ」や長音の「ー」が行の頭に来ないように調整されます。"
    "下のリストは指やマウスでドラッグしてスクロールできます。"
)

ROW_TEXTS = [
    "おはようございます！",
    "今日はいい天気ですね。",
    "ちょっと待ってください。",
    "それは本当ですか？",
    "ありがとうございました。",
]


def png(path, width, height, pixel):
    """Writes an RGBA PNG; pixel(x, y) gives (r, g, b, a) in 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def badge(x, y):
    """A white star on transparent, so a tint colours it."""
    cx, cy = x - 47.5, y - 47.5
    r = math.hypot(cx, cy)
    angle = math.atan2(cy, cx)
    edge = 30 + 14 * math.cos(5 * angle)
    coverage = max(0.0, min(1.0, edge - r + 0.5))
    return (255, 255, 255, round(coverage * 255))


def landscape(x, y):
    """Sky, sun and hills: a picture that shows it is a texture, drawn untinted."""
    w, h = 128, 96
    sky = (int(120 + 60 * y / h), int(180 + 40 * y / h), 235)
    sun = math.hypot(x - 92, y - 28) < 14
    hill = y > 62 + 10 * math.sin(x / 14.0)
    if hill:
        return (70, int(150 - 40 * (y - 62) / 34), 90, 255)
    if sun:
        return (250, 210, 90, 255)
    return (*sky, 255)


def sprite(name, pos, size, color, radius=0, texture=None, **extra):
    c = {"type": "Sprite", "size": size, "color": color}
    if radius:
        c["corner_radius"] = radius
    if texture:
        c["texture"] = texture
    return dict({"name": name, "position": pos, "components": [c]}, **extra)


def label(name, pos, text, size, color=INK, align="left", valign="top", wrap=0, spacing=1.0):
    c = {"type": "TextLabel", "text": text, "font_size": size, "color": color, "align": align, "valign": valign}
    if wrap:
        c["wrap_width"] = wrap
    if spacing != 1.0:
        c["line_spacing"] = spacing
    return {"name": name, "position": pos, "components": [c]}


def demo():
    title = sprite("Title", [0, 516], [600, 84], ACCENT, radius=26)
    title["children"] = [label("Text", [0, 0], "カイワ 描画デモ", 44, "#ffffff", "center", "middle")]

    shapes = {
        "name": "Shapes",
        "position": [0, 400],
        "children": [
            sprite("Circle", [-230, 0], [100, 100], "#e07a5f", radius=50),
            # Drawn above the circle although it comes later in the tree: sorting order 1.
            dict(sprite("Square", [-175, -18], [80, 80], "#3d405b"), sorting=1),
            sprite("Rounded", [-45, 0], [130, 100], "#81b29a", radius=24),
            sprite("Badge", [90, 0], [100, 100], "#f2cc8f", texture="Demo/badge.png"),
            sprite("Picture", [225, 0], [128, 96], "#ffffff", texture="Demo/landscape.png"),
            # Half transparent, and its child inherits it (fades work the same way).
            dict(sprite("Faded", [0, -80], [280, 36], "#3d405b", radius=18), alpha=0.5,
                 children=[label("Text", [0, 0], "半透明", 24, "#ffffff", "center", "middle")]),
        ],
    }

    panel = sprite("Paragraph", [0, 145], [600, 290], "#ffffff", radius=20)
    panel["children"] = [label("Text", [-280, 125], PARAGRAPH, 26, INK, "left", "top", wrap=560, spacing=1.05)]

    fraction = 0.62
    bar = {
        "name": "Bar",
        "position": [0, -105],
        "children": [
            label("Caption", [-280, 42], "読み込み中… 62%", 26, INK, "left", "middle"),
            sprite("Track", [0, 0], [560, 36], "#d8d2c8", radius=18),
            {"name": "Fill", "position": [0, 0],
             "components": [{"type": "UIImage", "size": [560, 36], "color": ACCENT, "corner_radius": 18,
                             "fill_amount": fraction}]},
        ],
    }

    rows = []
    for i in range(ROWS):
        y = -(i * ROW_STEP + ROW_STEP / 2)
        shade = "#ffffff" if i % 2 == 0 else "#ebe6dd"
        row = sprite(f"Row{i:02d}", [0, y], [VIEW_W - 20, ROW_STEP - 10], shade, radius=16)
        row["children"] = [
            label("Number", [-265, 0], f"{i + 1:02d}", 26, ACCENT, "left", "middle"),
            label("Text", [-205, 0], ROW_TEXTS[i % len(ROW_TEXTS)], 28, INK, "left", "middle"),
        ]
        rows.append(row)
    scroll = {
        "name": "Scroll View",
        "position": [0, -325],
        "components": [
            {"type": "Sprite", "size": [VIEW_W, VIEW_H], "color": "#d8d2c8", "corner_radius": 12},
            {"type": "ClipViewport", "size": [VIEW_W, VIEW_H]},
            {"type": "ScrollView", "content": "Content", "content_height": ROWS * ROW_STEP},
        ],
        "children": [{"name": "Content", "position": [0, VIEW_H / 2], "children": rows}],
    }

    footer = label("Hint", [0, -537], "ドラッグでスクロール ・ F12 でスクリーンショット", 22, "#6b6b73", "center", "middle")

    return {
        "name": "Demo",
        "components": [{"type": "Canvas", "design_size": [640, 1136], "world_height": 10}],
        "children": [sprite("Background", [0, 0], [640, 1136], PAPER), title, shapes, panel, bar, scroll, footer],
    }


def dumps(value, indent=0):
    """One object per line, with the children of a tree (and a scene's roots) below it."""
    pad = "  " * indent
    nested = [k for k in ("roots", "children") if isinstance(value, dict) and k in value]
    if not nested:
        return pad + json.dumps(value, ensure_ascii=False)
    head = {k: v for k, v in value.items() if k not in nested}
    parts = [json.dumps(k) + ": " + json.dumps(v, ensure_ascii=False) for k, v in head.items()]
    for k in nested:
        items = ",\n".join(dumps(c, indent + 2) for c in value[k])
        parts.append(json.dumps(k) + ": [\n" + items + "\n" + pad + "  ]")
    return pad + "{" + (",\n" + pad + " ").join(parts) + "}"


def write_json(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(dumps(value) + "\n")


def main():
    png(os.path.join(ROOT, "Demo", "badge.png"), 96, 96, badge)
    png(os.path.join(ROOT, "Demo", "landscape.png"), 128, 96, landscape)
    tree = demo()
    write_json(os.path.join(ROOT, "Prefabs", "demo.json"), tree)
    camera = {"name": "Main Camera",
              "components": [{"type": "Camera", "orthographic_size": 5, "background": "#202024"}]}
    write_json(os.path.join(ROOT, "Scenes", "Demo.json"), {"roots": [{"name": "System", "children": [camera]}, tree]})


if __name__ == "__main__":
    main()
