# Shared by the fuzzing scripts: the compiler and its flags, building a
# target and running one. Source it after setting FUZZ_SCRIPT (the script's
# name, for its messages); it defines variables and functions only.

FUZZ_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FUZZ_OUT="$FUZZ_ROOT/build-fuzz"
FUZZ_FLAGS=(-std=c++20 -g -O2 -Wall -Wextra -Werror
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -I"$FUZZ_ROOT")

# fuzz_seconds VALUE...: each a whole number of seconds above 0, or exit 2.
fuzz_seconds() {
    local s
    for s in "$@"; do
        if ! [[ $s =~ ^[0-9]+$ ]] || [[ $s -eq 0 ]]; then
            echo "$FUZZ_SCRIPT: each time must be a whole number of seconds above 0" >&2
            exit 2
        fi
    done
}

# fuzz_compiler: sets FUZZ_CXX to clang++, or exits 1 without it.
fuzz_compiler() {
    FUZZ_CXX="$(command -v clang++ || true)"
    if [[ -z $FUZZ_CXX ]]; then
        echo "$FUZZ_SCRIPT: clang++ is needed for libFuzzer" >&2
        exit 1
    fi
    mkdir -p "$FUZZ_OUT/artifacts" "$FUZZ_OUT/obj"
}

# fuzz_compile SOURCE...: compiles each (paths from the root) into
# build-fuzz/obj/, two compilers at a time, and sets FUZZ_OBJECTS to the
# objects in order. Sources under tests/ are the targets' own checks and get
# no coverage instrumentation: their branches would only steer the fuzzer
# away from the code under test and slow it.
fuzz_compile() {
    local source object coverage pids=()
    FUZZ_OBJECTS=()
    for source in "$@"; do
        object="$FUZZ_OUT/obj/$(basename "$source" .cpp).o"
        coverage=-fsanitize=fuzzer-no-link
        [[ $source == tests/* ]] && coverage=
        "$FUZZ_CXX" "${FUZZ_FLAGS[@]}" $coverage -c "$FUZZ_ROOT/$source" -o "$object" &
        pids+=($!)
        FUZZ_OBJECTS+=("$object")
        if [[ ${#pids[@]} -ge 2 ]]; then
            wait "${pids[0]}"
            pids=("${pids[@]:1}")
        fi
    done
    for pid in "${pids[@]}"; do wait "$pid"; done
}

# fuzz_link TARGET OBJECT...: links build-fuzz/TARGET.
fuzz_link() {
    local target="$1"
    shift
    "$FUZZ_CXX" "${FUZZ_FLAGS[@]}" -fsanitize=fuzzer "$@" -o "$FUZZ_OUT/$target"
}

# fuzz_run TARGET SECONDS MAX_LEN CORPUS...: runs build-fuzz/TARGET; new
# inputs go to the first corpus folder, never into a checked-in one, a
# crashing input to build-fuzz/artifacts/, the log to build-fuzz/TARGET.log.
# Prints the target's rate; non-zero when it found a crash.
fuzz_run() {
    local target="$1" seconds="$2" max_len="$3" log="$FUZZ_OUT/$1.log" status=0
    shift 3
    mkdir -p "$1"
    echo "$FUZZ_SCRIPT: running $target for ${seconds}s"
    # A smaller quarantine than the default 256 MB still catches a use after
    # free within one input, without touching fresh pages all the time.
    (cd "$FUZZ_OUT" &&
        ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16}" \
        UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
        "$FUZZ_OUT/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
            -print_final_stats=1 -artifact_prefix="$FUZZ_OUT/artifacts/" "$@" >"$log" 2>&1) || status=$?
    # The log without libFuzzer's progress lines.
    grep -v '^#' "$log" || true
    local runs rate
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "$FUZZ_SCRIPT: $target: ${runs:-?} inputs, ${rate:-?} inputs/s"
    if [[ $status -ne 0 ]]; then
        echo "$FUZZ_SCRIPT: $target failed (status $status); see $log and $FUZZ_OUT/artifacts/" >&2
        return 1
    fi
}
