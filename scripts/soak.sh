#!/usr/bin/env bash
# The whole-program soak for as long as asked: builds zv-soak and zv-replay
# in build-asan/ (AddressSanitizer and UndefinedBehaviorSanitizer, the test
# command's sanitizer build), then plays seeded random runs of the game on
# the headless backend, every invariant checked after every frame, until
# SECONDS have passed or something breaks.
#
#   scripts/soak.sh SECONDS [SEED]
#
# Run i plays seed SEED + i (SEED from the clock when not given; it is
# printed first). A failure prints its seed, frame and invariant (or the
# sanitizer's report) and the script that reproduces it, kept with the run's
# home folder in build-asan/soak/; the exit status is then non-zero.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

usage() {
    echo "usage: scripts/soak.sh SECONDS [SEED]   (whole numbers above 0)" >&2
    exit 2
}
[[ $# -ge 1 && $# -le 2 ]] || usage
[[ $1 =~ ^[0-9]+$ && $1 -gt 0 ]] || usage
[[ $# -lt 2 || ($2 =~ ^[0-9]+$ && $2 != 0) ]] || usage

"$ZV_ROOT/scripts/install-deps.sh" >/dev/null
zv_configure "$ZV_ROOT/build-asan" -DZV_SANITIZE=ON -DZV_WITH_QT=OFF -DZV_BENCH=OFF >/dev/null
zv_build "$ZV_ROOT/build-asan" zv-soak zv-replay

out="$ZV_ROOT/build-asan/soak"
args=(--seconds "$1" --out "$out")
[[ $# -eq 2 ]] && args+=(--seed "$2")
status=0
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    "$ZV_ROOT/build-asan/tests/soak/zv-soak" "${args[@]}" || status=$?
if [[ $status -ne 0 ]]; then
    echo "soak.sh: failed (status $status); replay the script above with" \
        "build-asan/tools/replay/zv-replay SCRIPT, or check it with build-asan/tests/soak/zv-soak --script SCRIPT" >&2
fi
exit "$status"
