#!/usr/bin/env bash
# How long the game takes from exec to its window mapped and to its first
# frame drawn, beside a bare Qt window of the same size, in a real window
# under Xvfb with openbox: medians over many rounds, since a single start
# is noisy. Prints a table and judges nothing. Builds what it runs in
# build/ first.
#
#   scripts/startup-time.sh [--game PATH]... [--rounds N] [--no-sound-server]
#
# See scripts/measure_screens.py for what each figure is.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[[ -f "$ZV_ROOT/build/CMakeCache.txt" ]] || zv_configure "$ZV_ROOT/build" -DZV_WITH_QT=ON >/dev/null
zv_build "$ZV_ROOT/build" zorvander zv-replay zv-bare-window zv-map-timer >/dev/null
exec python3 "$ZV_ROOT/scripts/measure_screens.py" startup --build "$ZV_ROOT/build" "$@"
