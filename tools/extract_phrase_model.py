#!/usr/bin/env python3
"""Extracts BudouX's Japanese phrase model into content/text/phrases_ja.json.

The model ships inside the npm package "budoux" as a TypeScript module that
assigns one JSON object; this takes that object out and writes it as plain
JSON, key order kept, so the game can read it without a JavaScript runtime.

    npm pack budoux            # gives budoux-X.Y.Z.tgz in the current folder
    python3 tools/extract_phrase_model.py budoux-X.Y.Z.tgz [output.json]

Standard library only. The model is under the Apache License 2.0
(content/text/LICENSE-phrases_ja.txt).
"""

import json
import os
import sys
import tarfile

MODEL_MEMBER = "package/src/data/models/ja.ts"
GROUPS = {"UW1", "UW2", "UW3", "UW4", "UW5", "UW6", "BW1", "BW2", "BW3",
          "TW1", "TW2", "TW3", "TW4"}


def read_model(archive):
    with tarfile.open(archive, "r:gz") as tar:
        source = tar.extractfile(MODEL_MEMBER).read().decode("utf-8")
    # The object after the type annotation, which has braces of its own.
    start = source.index("= {") + 2
    end = source.rindex("}") + 1
    model = json.loads(source[start:end])
    unknown = set(model) - GROUPS
    if unknown:
        raise SystemExit("unexpected feature groups: " + ", ".join(sorted(unknown)))
    return model


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[2] if len(sys.argv) == 3 else os.path.join(
        here, "..", "content", "text", "phrases_ja.json")
    model = read_model(sys.argv[1])
    with open(out, "w", encoding="utf-8") as f:
        f.write(json.dumps(model, ensure_ascii=False, separators=(",", ":")) + "\n")
    print("wrote", out, sum(len(g) for g in model.values()), "features")


if __name__ == "__main__":
    main()
