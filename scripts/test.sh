#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. build/ (with the Qt backend): the tests through CTest, labels unit,
#      scenario, backend, tools and e2e;
#   2. the install tree of build/ (label install): cmake --install into a
#      staging folder, checked;
#   3. the game on a headless Wayland compositor (label wayland);
#   4. the Debian package: scripts/package.sh builds it in build-package/,
#      then its checks (label package; it is never installed on this
#      machine, only into a private dpkg root);
#   5. build-asan/ (AddressSanitizer + UndefinedBehaviorSanitizer, no Qt):
#      the unit and scenario tests, then the whole-program soak (label soak,
#      about a minute of seeded random runs);
#   6. the leaderboard fuzzers (in memory, then through the file services),
#      when scripts/fuzz-leaderboard.sh exists;
#   7. the fuzzer of the recorded games' reader (scripts/fuzz-recording.sh).
# Every stage runs even when an earlier one failed; the exit status is
# non-zero when any stage failed.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

STAGES=()
# Results of an earlier run must not be counted.
RESULT_FILES=("$ZV_ROOT/build/ctest-results.xml" "$ZV_ROOT/build/ctest-install.xml"
    "$ZV_ROOT/build/ctest-wayland.xml" "$ZV_ROOT/build/ctest-package.xml" "$ZV_ROOT/build-asan/ctest-results.xml"
    "$ZV_ROOT/build-asan/ctest-soak.xml")
rm -f "${RESULT_FILES[@]}"
RESULTS=()
failed=0

stage() {
    local name="$1"
    shift
    printf '\n==== %s ====\n' "$name"
    local start=$SECONDS rc=0
    "$@" || rc=$?
    local took=$((SECONDS - start))
    STAGES+=("$name")
    if [[ $rc -eq 0 ]]; then
        RESULTS+=("passed (${took}s)")
    else
        RESULTS+=("FAILED, status $rc (${took}s)")
        failed=1
    fi
    return 0
}

main_build() {
    zv_configure "$ZV_ROOT/build" -DZV_WITH_QT=ON && zv_build "$ZV_ROOT/build"
}

# The labels that have stages of their own.
OWN_STAGES='^(install|wayland|package|soak)$'

main_tests() {
    ctest --test-dir "$ZV_ROOT/build" --output-on-failure -j "$ZV_JOBS" --timeout 600 --no-tests=error \
        -LE "$OWN_STAGES" --output-junit "$ZV_ROOT/build/ctest-results.xml"
}

# label_tests LABEL: the build/ tests of one label.
label_tests() {
    ctest --test-dir "$ZV_ROOT/build" --output-on-failure --timeout 600 --no-tests=error \
        -L "^$1\$" --output-junit "$ZV_ROOT/build/ctest-$1.xml"
}

package_stage() {
    "$ZV_ROOT/scripts/package.sh" && label_tests package
}

asan_build() {
    zv_configure "$ZV_ROOT/build-asan" -DZV_SANITIZE=ON -DZV_WITH_QT=OFF -DZV_BENCH=OFF &&
        zv_build "$ZV_ROOT/build-asan"
}

asan_tests() {
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$ZV_ROOT/build-asan" --output-on-failure -j "$ZV_JOBS" --timeout 900 --no-tests=error -L '^(unit|scenario)$' \
        --output-junit "$ZV_ROOT/build-asan/ctest-results.xml"
}

# The soak alone: it plays runs for about a minute on one core, and shows
# its seeds and what the runs went through.
soak_tests() {
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$ZV_ROOT/build-asan" --verbose --no-tests=error -L '^soak$' \
        --output-junit "$ZV_ROOT/build-asan/ctest-soak.xml"
}

stage "install dependencies" "$ZV_ROOT/scripts/install-deps.sh"
if [[ $failed -ne 0 ]]; then
    echo "test.sh: the dependencies could not be installed" >&2
    exit 1
fi

stage "build (build/)" main_build
if [[ ${RESULTS[-1]} == passed* ]]; then
    stage "tests: unit, scenario, backend, tools, e2e (build/)" main_tests
    stage "install tree: cmake --install, checked (build/)" label_tests install
    stage "Wayland: the game on headless Weston (build/)" label_tests wayland
    stage "Debian package (build-package/), checked" package_stage
fi

stage "sanitizer build (build-asan/)" asan_build
if [[ ${RESULTS[-1]} == passed* ]]; then
    stage "sanitizer tests: unit, scenario (build-asan/)" asan_tests
    stage "whole-program soak, about a minute (build-asan/)" soak_tests
fi

if [[ -f $ZV_ROOT/scripts/fuzz-leaderboard.sh ]]; then
    stage "leaderboard fuzzers (30s in memory, 10s through files)" bash "$ZV_ROOT/scripts/fuzz-leaderboard.sh" 30 10
fi
stage "recording reader fuzzer (20s)" bash "$ZV_ROOT/scripts/fuzz-recording.sh" 20

# Adds up the CTest results of this run (JUnit files written above).
count_tests() {
    python3 - "$@" <<'PY'
import sys, xml.etree.ElementTree as ET
passed = failed = skipped = 0
for path in sys.argv[1:]:
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError):
        continue
    for case in root.iter("testcase"):
        status = case.get("status", "")
        if case.find("failure") is not None or case.find("error") is not None or status == "fail":
            failed += 1
        elif case.find("skipped") is not None or status in ("notrun", "disabled"):
            skipped += 1
        else:
            passed += 1
print(f"{passed} passed, {failed} failed, {skipped} skipped")
PY
}

printf '\n==== summary ====\n'
for i in "${!STAGES[@]}"; do
    printf '%-55s %s\n' "${STAGES[$i]}" "${RESULTS[$i]}"
done
results=()
for f in "${RESULT_FILES[@]}"; do
    [[ -f $f ]] && results+=("$f")
done
counts=$(count_tests "${results[@]}")
echo
if [[ $failed -ne 0 ]]; then
    echo "test.sh: FAILED"
    echo "tests: $counts"
    exit 1
fi
echo "test.sh: all stages passed"
echo "tests: $counts"
