#!/usr/bin/env bash
# Formats the C++ sources of src/, tests/, bench/, fuzz/ and tools/ with the repository's
# .clang-format. With --check nothing is written: each file that differs is named and the
# script exits 1, so CI fails on a formatting difference.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *)
    echo "usage: scripts/format.sh [--check]" >&2
    exit 2
    ;;
esac

command -v clang-format >/dev/null || bash scripts/setup.sh
mapfile -d '' files < <(find src tests bench fuzz tools -type f \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print0 2>/dev/null | sort -z)

if [ "$check" -eq 0 ]; then
  clang-format -i --style=file "${files[@]}"
  exit 0
fi

differ=0
for f in "${files[@]}"; do
  if ! clang-format --style=file "$f" | cmp -s - "$f"; then
    echo "format: $f differs from .clang-format"
    differ=$((differ + 1))
  fi
done
if [ "$differ" -ne 0 ]; then
  echo "format: $differ of ${#files[@]} files differ; run scripts/format.sh to rewrite them" >&2
  exit 1
fi
