#!/usr/bin/env python3
"""Makes the Japanese font the browser build bundles: a subset of the desktop's CJK font that
holds every character of the shipped content, the kana, ASCII, CJK punctuation and full-width
forms, and the common kanji (JIS X 0208 level 1), without layout features or hinting.

    make_font_subset.py CONTENT_DIR OUT_FILE [FONT_FILE[:INDEX]]

The font defaults to what fontconfig matches for "Noto Sans CJK JP". The subset is made again
only when its characters or the source font changed (a stamp beside it keeps both)."""

import hashlib
import os
import subprocess
import sys


def content_characters(content_dir):
    chars = set()
    for folder, _, files in os.walk(content_dir):
        for name in files:
            if name.endswith((".json", ".txt")):
                with open(os.path.join(folder, name), encoding="utf-8", errors="ignore") as f:
                    chars.update(f.read())
    return chars


def common_kanji():
    # JIS X 0208 rows 16 to 47: the level-1 kanji, the ones in everyday use.
    out = set()
    for row in range(0xB0, 0xD0):
        for cell in range(0xA1, 0xFF):
            try:
                out.update(bytes([row, cell]).decode("euc_jp"))
            except UnicodeDecodeError:
                pass
    return out


def ranges(*spans):
    return {chr(c) for a, b in spans for c in range(a, b + 1)}


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    content_dir, out_file = sys.argv[1], sys.argv[2]
    if len(sys.argv) > 3:
        font = sys.argv[3]
    else:
        font = subprocess.run(["fc-match", "-f", "%{file}:%{index}", "Noto Sans CJK JP"],
                              check=True, capture_output=True, text=True).stdout
    path, _, index = font.partition(":")
    chars = content_characters(content_dir) | common_kanji()
    chars |= ranges((0x20, 0x7E), (0xA0, 0xFF), (0x2010, 0x2027), (0x2030, 0x205E),
                    (0x2190, 0x21FF), (0x25A0, 0x25FF), (0x2600, 0x26FF), (0x3000, 0x30FF),
                    (0xFF00, 0xFFEF))
    chars = {c for c in chars if c >= " "}
    text = "".join(sorted(chars))
    stat = os.stat(path)
    stamp = hashlib.sha256(f"{path}:{index}:{stat.st_size}:{stat.st_mtime}\n{text}"
                           .encode()).hexdigest()
    stamp_file = out_file + ".stamp"
    if os.path.exists(out_file) and os.path.exists(stamp_file):
        with open(stamp_file) as f:
            if f.read().strip() == stamp:
                return
    os.makedirs(os.path.dirname(os.path.abspath(out_file)), exist_ok=True)
    unicodes = ",".join(f"U+{ord(c):04X}" for c in sorted(chars))
    subprocess.run(["pyftsubset", path, f"--font-number={index or 0}", f"--unicodes={unicodes}",
                    "--layout-features=", "--no-hinting", "--desubroutinize",
                    "--name-IDs=*", "--notdef-outline", f"--output-file={out_file}"],
                   check=True)
    with open(stamp_file, "w") as f:
        f.write(stamp + "\n")
    print(f"font subset: {len(chars)} characters, {os.path.getsize(out_file)} bytes "
          f"in {os.path.basename(out_file)}")


if __name__ == "__main__":
    main()
