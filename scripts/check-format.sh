#!/usr/bin/env bash
# Every C++ file of ours is formatted with the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h' | grep -v '^ui/' || true)
[ -z "$files" ] && exit 0
# shellcheck disable=SC2086
clang-format --dry-run --Werror $files
# No include of the core runs up a layer (src/layers.txt).
python3 scripts/check-layers.py
