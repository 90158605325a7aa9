#!/usr/bin/env python3
"""Makes the Japanese font the browser build bundles: a subset of the desktop's CJK font that
holds every character of the shipped content, the kana, ASCII, CJK punctuation and full-width
forms, and the common kanji: the joyo kanji and the 2,500 most frequent in newspapers, as
Debian's kanjidic grades and ranks them. No layout features and no hinting.

    make_font_subset.py CONTENT_DIR OUT_FILE [FONT_FILE[:INDEX]]

The font defaults to what fontconfig matches for "Noto Sans CJK JP". The subset is made again
only when its characters or the source font changed (a stamp beside it keeps both)."""

import hashlib
import os
import re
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


KANJIDIC = "/usr/share/edict/kanjidic"


def common_kanji():
    """Grades 1 to 8 (the joyo kanji) and frequency ranks 1 to 2500 of kanjidic."""
    out = set()
    with open(KANJIDIC, "rb") as f:
        for raw in f:
            line = raw.decode("euc_jp", errors="ignore")
            if line.startswith("#") or not line.strip():
                continue
            grade = re.search(r" G(\d+)", line)
            rank = re.search(r" F(\d+)", line)
            if (grade and int(grade.group(1)) <= 8) or (rank and int(rank.group(1)) <= 2500):
                out.add(line[0])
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
    chars |= ranges((0x20, 0x7E), (0xA0, 0xFF), (0x2010, 0x2027), (0x2030, 0x203B),
                    (0x2190, 0x2193), (0x25A0, 0x25CF), (0x2605, 0x2606), (0x266A, 0x266A),
                    (0x3000, 0x30FF), (0xFF01, 0xFF5E))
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
