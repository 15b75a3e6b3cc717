#!/usr/bin/env bash
# The game's CPU share of one core on each screen (title, play, pause,
# leaderboard, game over), in a real window under Xvfb with openbox, beside
# a bare Qt window of the same size. Prints a table and judges nothing.
# Builds what it runs in build/ first. Takes two minutes or more, part of
# them losing a game for the game-over screen (--no-game-over skips it).
#
#   scripts/cpu-share.sh [--game PATH] [--seconds S] [--no-game-over] [--no-reference] [--no-sound-server]
#
# With --present-cost first, what presenting rectangles of several sizes
# costs the bare window, through Qt's repaint and put straight on the X
# window (a few minutes):
#
#   scripts/cpu-share.sh --present-cost [--area WxH]... [--seconds S]
#
# See scripts/measure_screens.py for what each figure is.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[[ -f "$ZV_ROOT/build/CMakeCache.txt" ]] || zv_configure "$ZV_ROOT/build" -DZV_WITH_QT=ON >/dev/null
zv_build "$ZV_ROOT/build" zorvander zv-replay zv-bare-window zv-map-timer >/dev/null
what=cpu-share
if [[ ${1:-} == --present-cost ]]; then
    what=present-cost
    shift
fi
exec python3 "$ZV_ROOT/scripts/measure_screens.py" "$what" --build "$ZV_ROOT/build" "$@"
