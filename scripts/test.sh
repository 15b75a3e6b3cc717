#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the
# stages of the table STAGES below, in its order. Every stage runs even when
# an earlier one failed, except one whose build failed; then a summary of
# the stages and the tests, and the exit status is non-zero when any stage
# failed.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# ---------------------------------------------------------------- commands

main_build() {
    zv_configure "$ZV_ROOT/build" -DZV_WITH_QT=ON && zv_build "$ZV_ROOT/build"
}

asan_build() {
    zv_configure "$ZV_ROOT/build-asan" -DZV_SANITIZE=ON -DZV_WITH_QT=OFF -DZV_BENCH=OFF &&
        zv_build "$ZV_ROOT/build-asan"
}

# build/'s tests but the labels that stages run on their own.
main_tests() {
    ctest --test-dir "$ZV_ROOT/build" --output-on-failure -j "$ZV_JOBS" --timeout 600 --no-tests=error \
        -LE "^($OWN_LABELS)\$" --output-junit "$STAGE_REPORT"
}

# label_tests FOLDER [ctest options...]: the tests of the stage's label in
# build/ or build-asan/.
label_tests() {
    local folder="$1"
    shift
    ctest --test-dir "$ZV_ROOT/$folder" --no-tests=error -L "^$STAGE_LABEL\$" --output-junit "$STAGE_REPORT" "$@"
}

# The package built under the umask 077 of a careful administrator, which
# must not reach its folders, then checked.
package_tests() {
    (umask 077 && "$ZV_ROOT/scripts/package.sh") && label_tests build $CHECKS
}

# The sanitizers stop at their first report.
asan_tests() {
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$ZV_ROOT/build-asan" --output-on-failure -j "$ZV_JOBS" --timeout 900 --no-tests=error \
        -L '^(unit|scenario)$' --output-junit "$STAGE_REPORT"
}

# The soak alone: it plays runs for about a minute on one core, and shows
# its seeds and what the runs went through.
soak_tests() {
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 label_tests build-asan --verbose
}

# ---------------------------------------------------------------- stages

MAIN_BUILD="build (build/)"
ASAN_BUILD="sanitizer build (build-asan/)"
CHECKS="--output-on-failure --timeout 600"

# One row a stage, run in this order, its fields parted by | (read_row):
#   name | needs: the stage that must have passed first, or -
#        | label: the CTest label it runs on its own, which the main test
#          stage leaves out, or -
#        | command, run from the root | report: its tests' JUnit file, or -
STAGES=(
    "$MAIN_BUILD                                          | -           | -       | main_build                     | -"
    "tests: unit, scenario, backend, tools, e2e (build/)  | $MAIN_BUILD | -       | main_tests                     | build/ctest-results.xml"
    "install tree: cmake --install, checked (build/)      | $MAIN_BUILD | install | label_tests build $CHECKS      | build/ctest-install.xml"
    "Wayland: the game on headless Weston (build/)        | $MAIN_BUILD | wayland | label_tests build $CHECKS      | build/ctest-wayland.xml"
    "Debian package (build-package/), checked             | $MAIN_BUILD | package | package_tests                  | build/ctest-package.xml"
    "$ASAN_BUILD                                          | -           | -       | asan_build                     | -"
    "sanitizer tests: unit, scenario (build-asan/)        | $ASAN_BUILD | -       | asan_tests                     | build-asan/ctest-results.xml"
    "whole-program soak, about a minute (build-asan/)     | $ASAN_BUILD | soak    | soak_tests                     | build-asan/ctest-soak.xml"
    "leaderboard fuzzers (30s in memory, 10s through files) | -         | -       | scripts/fuzz-leaderboard.sh 30 10 | -"
    "recording reader fuzzer (20s)                        | -           | -       | scripts/fuzz-recording.sh 20   | -"
)

# ---------------------------------------------------------------- the table

trim() {
    local text="$1"
    text="${text#"${text%%[![:space:]]*}"}"
    printf '%s' "${text%"${text##*[![:space:]]}"}"
}

# read_row ROW: sets row_name, row_needs, row_label, row_command, row_report.
read_row() {
    local fields
    IFS='|' read -ra fields <<<"$1"
    row_name=$(trim "${fields[0]}")
    row_needs=$(trim "${fields[1]}")
    row_label=$(trim "${fields[2]}")
    row_command=$(trim "${fields[3]}")
    row_report=$(trim "${fields[4]}")
}

# The labels of the table's stages, as a|b|c.
own_labels() {
    local row labels=()
    for row in "${STAGES[@]}"; do
        read_row "$row"
        if [[ $row_label != - ]]; then labels+=("$row_label"); fi
    done
    (IFS='|'; printf '%s' "${labels[*]}")
}
OWN_LABELS=$(own_labels)

# ---------------------------------------------------------------- the run

declare -A RESULT=()
NAMES=()
failed=0

# run_stage NAME COMMAND: runs it, notes its result and time.
run_stage() {
    local name="$1" command="$2" start=$SECONDS rc=0
    printf '\n==== %s ====\n' "$name"
    (cd "$ZV_ROOT" && eval "$command") || rc=$?
    local took=$((SECONDS - start))
    NAMES+=("$name")
    if [[ $rc -eq 0 ]]; then
        RESULT[$name]="passed (${took}s)"
    else
        RESULT[$name]="FAILED, status $rc (${took}s)"
        failed=1
    fi
}

# Adds up the tests of the JUnit reports: "N passed, N failed, N skipped".
count_tests() {
    local passed=0 failing=0 skipped=0 status
    while read -r status; do
        case $status in
            run) passed=$((passed + 1)) ;;
            fail) failing=$((failing + 1)) ;;
            *) skipped=$((skipped + 1)) ;;
        esac
    done < <(cat "$@" /dev/null 2>/dev/null | grep -o '<testcase [^>]*status="[a-z]*"' | sed 's/.*status="//; s/"$//')
    echo "$passed passed, $failing failed, $skipped skipped"
}

run_stage "install dependencies" "scripts/install-deps.sh"
if [[ $failed -ne 0 ]]; then
    echo "test.sh: the dependencies could not be installed" >&2
    exit 1
fi

REPORTS=()
for row in "${STAGES[@]}"; do
    read_row "$row"
    STAGE_LABEL=$row_label STAGE_REPORT=/dev/null
    if [[ $row_report != - ]]; then
        STAGE_REPORT="$ZV_ROOT/$row_report"
        rm -f "$STAGE_REPORT"  # results of an earlier run must not be counted
        REPORTS+=("$STAGE_REPORT")
    fi
    if [[ $row_needs != - && ${RESULT[$row_needs]:-} != passed* ]]; then
        NAMES+=("$row_name")
        RESULT[$row_name]="not run: $row_needs did not pass"
        continue
    fi
    run_stage "$row_name" "$row_command"
done

printf '\n==== summary ====\n'
for name in "${NAMES[@]}"; do
    printf '%-55s %s\n' "$name" "${RESULT[$name]}"
done
echo
if [[ $failed -ne 0 ]]; then
    echo "test.sh: FAILED"
else
    echo "test.sh: all stages passed"
fi
echo "tests: $(count_tests "${REPORTS[@]}")"
exit "$failed"
