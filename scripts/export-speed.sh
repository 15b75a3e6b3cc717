#!/usr/bin/env bash
# How fast --export-video writes a recorded game, and how much memory it
# takes: scripted games of 60 s and of ten minutes (a player who starts,
# sweeps, drops charges and goes on after every summary and game over),
# recorded by zv-replay, then exported at 800 x 600 to WebM and to MP4, on
# all the machine's cores and pinned to two (taskset -c 0,1, where the
# encoders then take two threads each). Prints the wall time (median of the
# rounds), the game's length over it, and the peak memory (resident set).
# Judges nothing. Builds what it runs in build/ first.
#
#   scripts/export-speed.sh [--rounds N] [--no-long]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ROUNDS=3
LONG=1
usage() {
    echo "usage: $0 [--rounds N] [--no-long]   (N a whole number above 0)" >&2
    exit 2
}
while [[ $# -gt 0 ]]; do
    case "$1" in
        --rounds) [[ ${2-} =~ ^[1-9][0-9]*$ ]] || usage; ROUNDS="$2"; shift 2 ;;
        --no-long) LONG=0; shift ;;
        *) usage ;;
    esac
done

[[ -f "$ZV_ROOT/build/CMakeCache.txt" ]] || zv_configure "$ZV_ROOT/build" -DZV_WITH_QT=ON >/dev/null
zv_build "$ZV_ROOT/build" zorvander zv-replay >/dev/null
GAME="$ZV_ROOT/build/app/zorvander"
REPLAY="$ZV_ROOT/build/tools/replay/zv-replay"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/zv-export-speed.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# A scripted game of SECONDS seconds, ended by the close button.
game_script() {
    local ms=$(($1 * 1000)) t
    echo "0 press Return 50"
    for ((t = 0; t < ms; t += 100)); do
        ((t % 700 == 0)) && echo "$t press Return 60"
        ((t % 400 == 0)) && echo "$((t + 5)) press Space 40"
        if ((t % 3000 == 0)); then
            if ((t / 3000 % 2)); then echo "$((t + 10)) press Left 1400"; else echo "$((t + 10)) press Right 1400"; fi
        fi
    done
    echo "$ms close"
}

record() {
    game_script "$1" >"$WORK/game-$1.replay"
    "$REPLAY" --record "$WORK/game-$1.zvr" "$WORK/game-$1.replay" >/dev/null
}

# measure SECONDS EXTENSION PINNED ROUNDS: prints one row of the table.
measure() {
    local seconds="$1" extension="$2" pinned="$3" rounds="$4" i
    local pin=() walls=() peak=0
    [[ $pinned == yes ]] && pin=(taskset -c 0,1)
    for ((i = 0; i < rounds; i++)); do
        rm -f "$WORK/out.$extension"
        if ! /usr/bin/time -f "%e %M" -o "$WORK/time" "${pin[@]}" \
            "$GAME" --export-video "$WORK/game-$seconds.zvr" "$WORK/out.$extension" 2>"$WORK/err"; then
            echo "export-speed.sh: the export to $extension failed: $(tail -n 1 "$WORK/err")" >&2
            exit 1
        fi
        read -r wall kb <"$WORK/time"
        walls+=("$wall")
        ((kb > peak)) && peak=$kb
    done
    local median size
    median=$(printf '%s\n' "${walls[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    size=$(stat -c %s "$WORK/out.$extension")
    awk -v s="$seconds" -v e="$extension" -v p="$pinned" -v w="$median" -v k="$peak" -v b="$size" 'BEGIN {
        printf "| %4d s | %-4s | %-3s | %7.2f s | %5.1f x | %6.1f MB | %6.2f MB |\n", s, e, p, w, s / w, k / 1024, b / 1e6
    }'
}

record 60
((LONG)) && record 600
echo "machine: $(nproc) cores; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| game   | file | 2 cores | wall time | speed | peak memory | video size |"
echo "|---|---|---|---|---|---|---|"
for extension in webm mp4; do
    measure 60 "$extension" no "$ROUNDS"
    measure 60 "$extension" yes "$ROUNDS"
done
if ((LONG)); then
    for extension in webm mp4; do measure 600 "$extension" yes 1; done
fi
