#!/usr/bin/env bash
# Builds the leaderboard fuzzer (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) under build-fuzz/ and runs it for a bounded time
# on the corpus in tests/fuzz/corpus/. Exits non-zero when the build fails or
# the fuzzer finds a crash; the crashing input is kept in build-fuzz/artifacts/.
#
#   scripts/fuzz-leaderboard.sh [seconds]     (default 20)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build-fuzz"
seconds="${1:-20}"
if ! [[ $seconds =~ ^[0-9]+$ ]] || [[ $seconds -eq 0 ]]; then
    echo "fuzz-leaderboard.sh: the time must be a whole number of seconds above 0" >&2
    exit 2
fi

cxx="$(command -v clang++ || true)"
if [[ -z $cxx ]]; then
    echo "fuzz-leaderboard.sh: clang++ is needed for libFuzzer" >&2
    exit 1
fi

mkdir -p "$out/corpus" "$out/artifacts"

# Only what the loader needs: the table and file code, the file services and
# the folder creation of the platform layer, and the target.
sources=(
    "$root/records/leaderboard.cpp"
    "$root/platform/common/files.cpp"
    "$root/platform/common/folders.cpp"
    "$root/tests/fuzz/leaderboard_fuzz.cpp"
)
echo "fuzz-leaderboard.sh: building $out/leaderboard_fuzz"
"$cxx" -std=c++20 -g -O1 -Wall -Wextra -Werror \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer \
    -I"$root" "${sources[@]}" -o "$out/leaderboard_fuzz"

# New inputs go to the first folder (build-fuzz/corpus), never into the
# checked-in corpus.
cd "$out"
echo "fuzz-leaderboard.sh: running for ${seconds}s"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    "$out/leaderboard_fuzz" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/" \
    "$out/corpus" "$root/tests/fuzz/corpus"
echo "fuzz-leaderboard.sh: no crash"
