#!/usr/bin/env bash
# Makes the README's pictures and clip in docs/pictures/ from the scripted
# games there, on the Qt backend offscreen (see scripts/pictures.py).
# Builds what it runs in build/ first.
#
#   scripts/pictures.sh [--out DIR]      (default: docs/pictures)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

OUT="$ZV_ROOT/docs/pictures"
if [[ $# -eq 2 && $1 == --out && -n $2 ]]; then
    OUT="$2"
elif [[ $# -gt 0 ]]; then
    echo "usage: $0 [--out DIR]" >&2
    exit 2
fi
[[ -f "$ZV_ROOT/build/CMakeCache.txt" ]] || zv_configure "$ZV_ROOT/build" -DZV_WITH_QT=ON >/dev/null
zv_build "$ZV_ROOT/build" zorvander zv-replay zv-scripted zv-frames >/dev/null
exec python3 "$ZV_ROOT/scripts/pictures.py" --build "$ZV_ROOT/build" --out "$OUT"
