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

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build-fuzz"
memory_seconds="${1:-30}"
file_seconds="${2:-10}"
for s in "$memory_seconds" "$file_seconds"; do
    if ! [[ $s =~ ^[0-9]+$ ]] || [[ $s -eq 0 ]]; then
        echo "fuzz-leaderboard.sh: each time must be a whole number of seconds above 0" >&2
        exit 2
    fi
done

cxx="$(command -v clang++ || true)"
if [[ -z $cxx ]]; then
    echo "fuzz-leaderboard.sh: clang++ is needed for libFuzzer" >&2
    exit 1
fi

mkdir -p "$out/corpus" "$out/corpus-file" "$out/artifacts" "$out/obj"

flags=(-std=c++20 -g -O2 -Wall -Wextra -Werror
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -I"$root")

# Only what the loader needs: the table and file code, the file services and
# the folder creation of the platform layer (reached through platform.h's
# forwarding functions and a table of those services alone), built once for
# both targets and instrumented for coverage. The targets' own checks are
# not: their branches would only steer the fuzzer away from the code under
# test and slow it.
shared=(records/leaderboard.cpp platform/common/files.cpp platform/common/folders.cpp platform/dispatch.cpp
    tests/fuzz/file_services.cpp)
echo "fuzz-leaderboard.sh: building $out/leaderboard_fuzz and $out/leaderboard_file_fuzz"
objects=()
pids=()
for source in "${shared[@]}" tests/fuzz/leaderboard_fuzz.cpp tests/fuzz/leaderboard_file_fuzz.cpp; do
    object="$out/obj/$(basename "$source" .cpp).o"
    coverage=-fsanitize=fuzzer-no-link
    [[ $source == tests/* ]] && coverage=
    "$cxx" "${flags[@]}" $coverage -c "$root/$source" -o "$object" &
    pids+=($!)
    [[ $source == tests/fuzz/*_fuzz.cpp ]] || objects+=("$object")
    # Two compilers at a time.
    if [[ ${#pids[@]} -ge 2 ]]; then
        wait "${pids[0]}"
        pids=("${pids[@]:1}")
    fi
done
for pid in "${pids[@]}"; do wait "$pid"; done
for target in leaderboard_fuzz leaderboard_file_fuzz; do
    "$cxx" "${flags[@]}" -fsanitize=fuzzer "${objects[@]}" "$out/obj/$target.o" -o "$out/$target"
done

# Runs one target; new inputs go to the first corpus folder, never into the
# checked-in corpus. Prints the target's rate.
run() {
    local target="$1" seconds="$2" log="$out/$1.log"
    shift 2
    echo "fuzz-leaderboard.sh: running $target for ${seconds}s"
    local status=0
    # A smaller quarantine than the default 256 MB still catches a use after
    # free within one input, without touching fresh pages all the time.
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
        "$out/$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
        -print_final_stats=1 -artifact_prefix="$out/artifacts/" "$@" >"$log" 2>&1 || status=$?
    # The log without libFuzzer's progress lines.
    grep -v '^#' "$log" || true
    local runs rate
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "fuzz-leaderboard.sh: $target: ${runs:-?} inputs, ${rate:-?} inputs/s"
    if [[ $status -ne 0 ]]; then
        echo "fuzz-leaderboard.sh: $target failed (status $status); see $log and $out/artifacts/" >&2
        return 1
    fi
}

cd "$out"
failed=0
run leaderboard_fuzz "$memory_seconds" "$out/corpus" "$root/tests/fuzz/corpus" || failed=1

# The file target's files go to a private folder, in memory when /dev/shm is
# a tmpfs (each save syncs twice, which on a disk costs far more than the
# code under test), removed however the run ends.
base="${TMPDIR:-/tmp}"
if [[ -d /dev/shm && -w /dev/shm && $(stat -f -c %T /dev/shm) == tmpfs ]]; then
    base=/dev/shm
fi
files="$(mktemp -d "$base/zv-fuzz-files.XXXXXX")"
trap 'rm -rf "$files"' EXIT
TMPDIR="$files" run leaderboard_file_fuzz "$file_seconds" "$out/corpus-file" "$out/corpus" "$root/tests/fuzz/corpus" ||
    failed=1
if [[ $failed -ne 0 ]]; then
    exit 1
fi
echo "fuzz-leaderboard.sh: no crash"
