#!/usr/bin/env bash
# Builds the fuzzer of the recorded games' reader (clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer) under build-fuzz/ and runs
# it for a bounded time:
#   recording_fuzz   ReadRecording fed from memory (tests/fuzz/recording_fuzz.cpp).
# It starts from the seeds in tests/fuzz/corpus-recording/; new inputs go to
# build-fuzz/corpus-recording/, a crashing input to build-fuzz/artifacts/, the
# run's log to build-fuzz/recording_fuzz.log. Exits non-zero when the build
# fails or the fuzzer finds a crash. Prints the rate in inputs per second.
#
#   scripts/fuzz-recording.sh [seconds]          (default 20)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build-fuzz"
seconds="${1:-20}"
if ! [[ $seconds =~ ^[0-9]+$ ]] || [[ $seconds -eq 0 ]]; then
    echo "fuzz-recording.sh: the time must be a whole number of seconds above 0" >&2
    exit 2
fi

cxx="$(command -v clang++ || true)"
if [[ -z $cxx ]]; then
    echo "fuzz-recording.sh: clang++ is needed for libFuzzer" >&2
    exit 1
fi

mkdir -p "$out/corpus-recording" "$out/artifacts" "$out/obj"
flags=(-std=c++20 -g -O2 -Wall -Wextra -Werror
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -I"$root")

# The reader (the format, its reader and codec) is instrumented for
# coverage; the target's own checks are not.
echo "fuzz-recording.sh: building $out/recording_fuzz"
objects=() jobs=()
for source in format reader codec; do
    "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link -c "$root/platform/recording/$source.cpp" \
        -o "$out/obj/recording_$source.o" &
    jobs+=($!)
    objects+=("$out/obj/recording_$source.o")
done
"$cxx" "${flags[@]}" -c "$root/tests/fuzz/recording_fuzz.cpp" -o "$out/obj/recording_fuzz.o" &
jobs+=($!)
# Each compiler's status, so that set -e stops at a failed one.
for job in "${jobs[@]}"; do wait "$job"; done
"$cxx" "${flags[@]}" -fsanitize=fuzzer "${objects[@]}" "$out/obj/recording_fuzz.o" -o "$out/recording_fuzz"

echo "fuzz-recording.sh: running recording_fuzz for ${seconds}s"
log="$out/recording_fuzz.log"
status=0
cd "$out"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16}" \
UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    "$out/recording_fuzz" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/" \
    "$out/corpus-recording" "$root/tests/fuzz/corpus-recording" >"$log" 2>&1 || status=$?
# The log without libFuzzer's progress lines.
grep -v '^#' "$log" || true
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
echo "fuzz-recording.sh: recording_fuzz: ${runs:-?} inputs, ${rate:-?} inputs/s"
if [[ $status -ne 0 ]]; then
    echo "fuzz-recording.sh: recording_fuzz failed (status $status); see $log and $out/artifacts/" >&2
    exit 1
fi
echo "fuzz-recording.sh: no crash"
