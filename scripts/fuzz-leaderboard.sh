#!/usr/bin/env bash
# Builds the two leaderboard fuzzers (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) under build-fuzz/ and runs each for a bounded
# time:
#   leaderboard_fuzz       the loader and the score conversion fed from memory
#                          (fast; most of the time goes here);
#   leaderboard_file_fuzz  load, save and load again through the real file
#                          services, one file per input (slower; shorter run).
# Both start from the corpus in tests/fuzz/corpus/; the file target also from
# what the memory target found. Exits non-zero when a build fails or a fuzzer
# finds a crash; the crashing input is kept in build-fuzz/artifacts/. Prints
# each target's rate in inputs per second.
#
#   scripts/fuzz-leaderboard.sh [seconds in memory] [seconds through files]
#                                                        (defaults 30 and 10)
set -euo pipefail
FUZZ_SCRIPT=fuzz-leaderboard.sh
source "$(dirname "${BASH_SOURCE[0]}")/fuzz-common.sh"

memory_seconds="${1:-30}"
file_seconds="${2:-10}"
fuzz_seconds "$memory_seconds" "$file_seconds"
fuzz_compiler

# Only what the loader needs: the table and file code, the file services and
# the folder creation of the platform layer (reached through platform.h's
# forwarding functions and a table of those services alone), built once for
# both targets and instrumented for coverage.
echo "$FUZZ_SCRIPT: building $FUZZ_OUT/leaderboard_fuzz and $FUZZ_OUT/leaderboard_file_fuzz"
fuzz_compile records/leaderboard.cpp platform/common/files.cpp platform/common/folders.cpp \
    platform/common/replacing.cpp platform/dispatch.cpp \
    tests/fuzz/file_services.cpp
shared=("${FUZZ_OBJECTS[@]}")
fuzz_compile tests/fuzz/leaderboard_fuzz.cpp tests/fuzz/leaderboard_file_fuzz.cpp
for target in leaderboard_fuzz leaderboard_file_fuzz; do
    fuzz_link "$target" "${shared[@]}" "$FUZZ_OUT/obj/$target.o"
done

failed=0
fuzz_run leaderboard_fuzz "$memory_seconds" 8192 "$FUZZ_OUT/corpus" "$FUZZ_ROOT/tests/fuzz/corpus" || failed=1

# The file target's files go to a private folder, in memory when /dev/shm is
# a tmpfs (each save syncs twice, which on a disk costs far more than the
# code under test), removed however the run ends.
base="${TMPDIR:-/tmp}"
if [[ -d /dev/shm && -w /dev/shm && $(stat -f -c %T /dev/shm) == tmpfs ]]; then
    base=/dev/shm
fi
files="$(mktemp -d "$base/zv-fuzz-files.XXXXXX")"
trap 'rm -rf "$files"' EXIT
TMPDIR="$files" fuzz_run leaderboard_file_fuzz "$file_seconds" 8192 "$FUZZ_OUT/corpus-file" "$FUZZ_OUT/corpus" \
    "$FUZZ_ROOT/tests/fuzz/corpus" || failed=1
if [[ $failed -ne 0 ]]; then
    exit 1
fi
echo "$FUZZ_SCRIPT: no crash"
