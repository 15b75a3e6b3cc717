# Shared by play.sh and test.sh: paths and the CMake configure step.
# Source it; it defines variables and functions only.

ZV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZV_JOBS="$(nproc 2>/dev/null || echo 2)"

# The folder holding miniaudio.h: the private copy the install script
# extracted into .deps/, or empty when the system provides the header.
zv_miniaudio_dir() {
    local private="$ZV_ROOT/.deps/miniaudio/usr/include"
    if [[ -f "$private/miniaudio.h" ]] && [[ ! -f /usr/include/miniaudio.h ]]; then
        printf '%s\n' "$private"
    fi
}

# zv_configure BUILD_DIR [cmake options...]
zv_configure() {
    local dir="$1"
    shift
    cmake -S "$ZV_ROOT" -B "$dir" -G Ninja \
        -DMINIAUDIO_INCLUDE_DIR="$(zv_miniaudio_dir)" "$@"
}

# zv_build BUILD_DIR [targets...]
zv_build() {
    local dir="$1"
    shift
    cmake --build "$dir" -j "$ZV_JOBS" ${1:+--target "$@"}
}
