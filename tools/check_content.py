#!/usr/bin/env python3
"""Authoring check for the served data file and the face list.

Reads the data file the way the game does (every backslash removed, raw line
breaks allowed inside strings) and reports everything that would load but
play wrongly: gaps in a stage, questions the game would never ask, candidate
lists the answer panel cannot hold, faces that do not exist. Exits 1 when
anything is wrong. Standard library only.

    python3 tools/check_content.py [--show] [data_file] [faces_json]

--show also prints every question with its candidates for proofreading.
"""

import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "content", "server", "Velmar", "php", "dataJson.txt")
FACES = os.path.join(ROOT, "content", "Resources", "Faces", "faces.json")

STAGES = 8
ROWS = 256
COLUMNS = ("INDEX", "SIDE", "FACE", "MES", "SEL")
TEXT_KEYS = ("ios_store_url", "android_store_url", "ios_review_url",
             "android_review_url", "local_push_short", "local_push_midium",
             "local_push_long", "social_message")
INT_KEYS = ("android_trap_center_count", "android_trap_center_count_rand",
            "android_trap_reflesh_count", "android_interstitial_count",
            "android_review_to_hint", "android_review_to_hint_count",
            "android_osusume", "android_ignore_banner",
            "android_interstitial_count_from_tapjoy",
            "android_rectangle_from_adgen")
FLOAT_KEYS = ("android_tarp_time",)

MIN_ROWS, MAX_ROWS = 40, 120
MIN_QUESTIONS, MAX_QUESTIONS = 5, 10
MAX_TITLE = 12
MAX_MES = 60
MAX_BUTTON_LINE = 24

INT_RE = re.compile(r"^\s*[+-]?[0-9]+\s*$")
FLOAT_RE = re.compile(r"^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)\s*$")


class Report:
    def __init__(self):
        self.errors = []
        self.warnings = []

    def error(self, where, msg):
        self.errors.append(f"{where}: {msg}")

    def warn(self, where, msg):
        self.warnings.append(f"{where}: {msg}")


def parse_int(text):
    # The game accepts a sign and surrounding blanks, nothing else, in 32 bits.
    if not isinstance(text, str) or not INT_RE.match(text):
        return None
    value = int(text.strip())
    if not -2**31 <= value < 2**31:
        return None
    return value


def candidates(sel):
    # Same split as the play scene: line feeds dropped, "<BR>" is a line break.
    return sel.replace("\n", "").replace("<BR>", "\n").split(",")


def load_faces(path, rep):
    try:
        with open(path, encoding="utf-8") as f:
            faces = json.load(f)
    except (OSError, ValueError) as e:
        rep.error(path, f"cannot read: {e}")
        return None
    tex = faces.get("textureFace")
    names = faces.get("names")
    if not isinstance(tex, list) or not tex:
        rep.error(path, "textureFace must be a non-empty list")
        return None
    if not isinstance(names, list) or len(names) != len(tex):
        rep.error(path, "names must be a list parallel to textureFace")
    base = os.path.dirname(os.path.dirname(path))  # Resources/
    for i, rel in enumerate(tex):
        if not isinstance(rel, str) or not os.path.isfile(os.path.join(base, rel)):
            rep.error(path, f"face {i}: missing picture {rel!r}")
    return faces


def check_stage(s, story, face_count, rep, show):
    where = f"Story{s}"
    if not isinstance(story, dict):
        rep.error(where, "not an object")
        return None
    rows = []
    for r in range(ROWS):
        key = f"element{r}"
        el = story.get(key)
        if not isinstance(el, dict):
            rep.error(where, f"{key} missing or not an object")
            return None
        for col in COLUMNS:
            if not isinstance(el.get(col), str):
                rep.error(where, f"{key}.{col} missing or not a string")
                return None
        rows.append(el)

    used = [r for r in range(ROWS) if rows[r]["MES"] != ""]
    n = len(used)
    if used != list(range(n)):
        gap = next(r for r in range(ROWS) if rows[r]["MES"] == "")
        rep.error(where, f"row {gap} has no message but later rows do: the stage ends at row {gap - 1}")
    if not MIN_ROWS <= n <= MAX_ROWS:
        rep.error(where, f"{n} used rows, want {MIN_ROWS}..{MAX_ROWS}")

    questions = []
    for r in range(ROWS):
        el = rows[r]
        at = f"{where} row {r}"
        if r >= n:
            if el["SEL"] != "":
                rep.error(at, "SEL on a row past the end of the stage")
            continue
        if parse_int(el["INDEX"]) != r:
            rep.warn(at, f"INDEX is {el['INDEX']!r}")
        side = parse_int(el["SIDE"])
        face = parse_int(el["FACE"])
        if side not in (0, 1):
            rep.error(at, f"SIDE {el['SIDE']!r} is not 0 or 1")
        if face is None or not 0 <= face < face_count:
            rep.error(at, f"FACE {el['FACE']!r} is not a face index below {face_count}")
        elif (side == 1) != (face == 0):
            rep.error(at, "the player (face 0) and only the player sits on the right")
        mes = el["MES"]
        if len(mes) > MAX_MES:
            rep.warn(at, f"message of {len(mes)} characters")
        if el["SEL"] != "":
            questions.append(r)

    for q in questions:
        at = f"{where} row {q}"
        el = rows[q]
        if not 2 <= q <= n - 2:
            rep.error(at, f"question outside rows 2..{n - 2}: the game never asks it")
        if q - 1 in questions:
            rep.error(at, "question right after a question row: the game never asks it")
        if el["SIDE"].strip() != "1":
            rep.error(at, "a question row must be the player's reply")
        if "\n" in el["SEL"]:
            rep.warn(at, "raw line feed in SEL is dropped by the game; use <BR>")
        cands = candidates(el["SEL"])
        if not 2 <= len(cands) <= 4:
            rep.error(at, f"{len(cands)} candidates, want 2..4")
        for c in cands:
            if c.strip() == "":
                rep.error(at, "empty candidate (stray comma?)")
            for line in c.split("\n"):
                if len(line) > MAX_BUTTON_LINE:
                    rep.error(at, f"candidate line longer than {MAX_BUTTON_LINE}: {line!r}")
        if len(set(cands)) != len(cands):
            rep.error(at, "two candidates are the same text")
        if show:
            print(f"  [{where} row {q}] {rows[q - 1]['MES']}")
            print(f"      reply: {el['MES']}")
            for i, c in enumerate(cands):
                print(f"      {'*' if i == 0 else '-'} {c.replace(chr(10), ' / ')}")

    if not MIN_QUESTIONS <= len(questions) <= MAX_QUESTIONS:
        rep.error(where, f"{len(questions)} questions, want {MIN_QUESTIONS}..{MAX_QUESTIONS}")
    faces = sorted({int(rows[r]["FACE"]) for r in range(n) if parse_int(rows[r]["FACE"]) is not None})
    return n, len(questions), faces


def main(argv):
    show = "--show" in argv
    args = [a for a in argv if a != "--show"]
    data_path = args[0] if len(args) > 0 else DATA
    faces_path = args[1] if len(args) > 1 else FACES
    rep = Report()

    faces = load_faces(faces_path, rep)
    face_count = len(faces["textureFace"]) if faces else 0
    names = faces.get("names", []) if faces else []

    with open(data_path, "rb") as f:
        raw = f.read()
    if b"\\" in raw:
        rep.error(data_path, "contains a backslash; the game removes every one before parsing")
    try:
        text = raw.decode("utf-8").replace("\\", "")
        doc = json.loads(text, strict=False)
    except ValueError as e:
        rep.error(data_path, f"not valid JSON once backslashes are removed: {e}")
        doc = None
    if doc is not None and not isinstance(doc, dict):
        rep.error(data_path, "top level is not an object")
        doc = None

    if doc is not None:
        for s in range(STAGES):
            key = f"Title{s}"
            t = doc.get(key)
            if not isinstance(t, str) or t == "":
                rep.error(key, "missing or empty")
            elif len(t) > MAX_TITLE:
                rep.error(key, f"title longer than {MAX_TITLE}: {t!r}")
        for key in TEXT_KEYS:
            if not isinstance(doc.get(key), str) or doc[key] == "":
                rep.error(key, "missing or empty text")
        for key in TEXT_KEYS[:4]:
            if isinstance(doc.get(key), str) and not doc[key].startswith("https://"):
                rep.warn(key, "link does not start with https://")
        if isinstance(doc.get("social_message"), str) and "<url>" not in doc["social_message"]:
            rep.warn("social_message", "holds no <url>")
        for key in INT_KEYS:
            if parse_int(doc.get(key)) is None:
                rep.error(key, f"not an integer string: {doc.get(key)!r}")
        for key in FLOAT_KEYS:
            if not isinstance(doc.get(key), str) or not FLOAT_RE.match(doc[key]):
                rep.error(key, f"not a decimal string: {doc.get(key)!r}")

        for s in range(STAGES):
            if show:
                print(f"Story{s} {doc.get(f'Title{s}')}")
            result = check_stage(s, doc.get(f"Story{s}"), face_count, rep, show)
            if result:
                n, nq, used_faces = result
                who = ", ".join(f"{i}:{names[i] if i < len(names) else '?'}" for i in used_faces)
                print(f"Story{s} {doc.get(f'Title{s}')!s:<12} rows {n:3}  questions {nq:2}  faces {who}")

    for w in rep.warnings:
        print("warning:", w)
    for e in rep.errors:
        print("ERROR:", e)
    print("OK" if not rep.errors else f"{len(rep.errors)} error(s)")
    return 1 if rep.errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
