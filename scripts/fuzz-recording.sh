#!/usr/bin/env bash
# Builds the fuzzer of the recorded games' reader (clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer) under build-fuzz/ and runs
# it for a bounded time:
#   recording_fuzz   ReadRecording fed from memory, and the watched timeline of
#                    what it accepts (tests/fuzz/recording_fuzz.cpp).
# It starts from the seeds in tests/fuzz/corpus-recording/; new inputs go to
# build-fuzz/corpus-recording/, a crashing input to build-fuzz/artifacts/, the
# run's log to build-fuzz/recording_fuzz.log. Exits non-zero when the build
# fails or the fuzzer finds a crash. Prints the rate in inputs per second.
#
#   scripts/fuzz-recording.sh [seconds]          (default 20)
set -euo pipefail
FUZZ_SCRIPT=fuzz-recording.sh
source "$(dirname "${BASH_SOURCE[0]}")/fuzz-common.sh"

seconds="${1:-20}"
fuzz_seconds "$seconds"
fuzz_compiler

# The reader (the format, its reader and codec) and the timeline are
# instrumented for coverage; the target's own checks are not.
echo "$FUZZ_SCRIPT: building $FUZZ_OUT/recording_fuzz"
fuzz_compile platform/recording/format.cpp platform/recording/reader.cpp platform/common/codec.cpp \
    platform/watching/timeline.cpp tests/fuzz/recording_fuzz.cpp
fuzz_link recording_fuzz "${FUZZ_OBJECTS[@]}"

fuzz_run recording_fuzz "$seconds" 16384 "$FUZZ_OUT/corpus-recording" "$FUZZ_ROOT/tests/fuzz/corpus-recording" ||
    exit 1
echo "$FUZZ_SCRIPT: no crash"
