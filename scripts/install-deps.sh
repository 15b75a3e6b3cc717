#!/usr/bin/env bash
# Installs what building, playing and testing the game need, from Debian's
# packages. Quick when everything is already there: it asks dpkg first and
# touches apt only for what is missing.
#
# miniaudio comes from the system's libminiaudio-dev when the system's apt
# suites offer it. Otherwise that one package is downloaded from Debian's
# newer suite through a private apt configuration under .deps/ (the system's
# apt set-up is never changed) and unpacked into .deps/miniaudio/; the
# header folder is printed at the end for CMake's MINIAUDIO_INCLUDE_DIR.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ROOT="$ZV_ROOT"
DEPS="$ROOT/.deps"
NEWER_SUITE="trixie"
KEYRING="/usr/share/keyrings/debian-archive-keyring.gpg"
export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config git ca-certificates
    debian-archive-keyring dpkg-dev
    qt6-base-dev libgl-dev libxcb1-dev fonts-dejavu-core
    libsdl2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang
    python3 locales
    xvfb openbox xdotool x11-utils imagemagick libx11-dev
    sox fonts-noto-color-emoji fonts-inter
    desktop-file-utils appstream lintian man-db
    weston qt6-wayland
    libavcodec-dev libavformat-dev libswscale-dev libswresample-dev ffmpeg
    time
)

log() { printf 'install-deps: %s\n' "$*" >&2; }

if [[ $(id -u) -eq 0 ]]; then
    SUDO=()
elif command -v sudo >/dev/null 2>&1; then
    SUDO=(sudo)
else
    SUDO=(__no_sudo__)
fi

as_root() {
    if [[ ${SUDO[0]-} == __no_sudo__ ]]; then
        log "need root to run: $*  (run this script as root or install sudo)"
        exit 1
    fi
    "${SUDO[@]}" "$@"
}

installed() {
    [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null) == ii* ]]
}

updated=0
apt_update_once() {
    if [[ $updated -eq 0 ]]; then
        log "apt-get update"
        as_root apt-get update -q
        updated=1
    fi
}

install_missing() {
    local missing=() p
    for p in "$@"; do
        installed "$p" || missing+=("$p")
    done
    if [[ ${#missing[@]} -gt 0 ]]; then
        apt_update_once
        log "installing ${missing[*]}"
        as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

# Has the system's apt a candidate for the package?
has_candidate() {
    local candidate
    candidate=$(apt-cache policy "$1" 2>/dev/null | awk '/Candidate:/ {print $2; exit}')
    [[ -n $candidate && $candidate != "(none)" ]]
}

install_missing "${PACKAGES[@]}"

# A private PulseAudio server for the sound engine's tests on a real sound
# server; skipped where PipeWire already serves the desktop's sound (two
# servers would compete for the user's session), and the tests skip too.
if installed pipewire-pulse; then
    log "pipewire-pulse is installed: leaving PulseAudio out (its tests skip)"
else
    install_missing pulseaudio pulseaudio-utils
fi

# The fuzzer's runtime belongs to the installed clang's version.
clang_major=$(clang -dumpversion 2>/dev/null | cut -d. -f1 || true)
if [[ -n $clang_major ]]; then
    install_missing "libclang-rt-${clang_major}-dev"
fi

# ---------------------------------------------------------------- miniaudio

miniaudio_private() {
    local include="$DEPS/miniaudio/usr/include"
    if [[ -f $include/miniaudio.h ]]; then
        printf '%s\n' "$include"
        return
    fi
    local mirror
    mirror=$(debian_mirror | head -n 1)
    if [[ -z $mirror ]]; then
        log "no Debian mirror found in the apt sources of this machine"
        exit 1
    fi
    mirror=${mirror%/}
    if [[ ! -r $KEYRING ]]; then
        install_missing debian-archive-keyring
    fi
    log "fetching libminiaudio-dev from $NEWER_SUITE on $mirror (private apt configuration in .deps/apt)"
    local apt="$DEPS/apt"
    mkdir -p "$apt/state/lists/partial" "$apt/cache/archives/partial" "$apt/download"
    printf 'deb [signed-by=%s] %s %s main\n' "$KEYRING" "$mirror" "$NEWER_SUITE" >"$apt/sources.list"
    local opts=(
        -o "Dir::Etc::SourceList=$apt/sources.list"
        -o "Dir::Etc::SourceParts=/dev/null"
        -o "Dir::State=$apt/state"
        -o "Dir::Cache=$apt/cache"
        -o "Dir::State::status=/var/lib/dpkg/status"
    )
    # apt drops to the _apt user when run as root; let it write here.
    if [[ $(id -u) -eq 0 ]] && id _apt >/dev/null 2>&1; then
        chown -R _apt "$apt/state/lists/partial" "$apt/cache/archives/partial" "$apt/download"
    fi
    if ! apt-get -q "${opts[@]}" update >&2; then
        # An older keyring may not know the newer suite's signing key.
        log "retrying with the latest debian-archive-keyring"
        apt_update_once
        as_root apt-get install -y -q --no-install-recommends debian-archive-keyring >&2
        apt-get -q "${opts[@]}" update >&2
    fi
    rm -f "$apt/download/"*.deb
    (cd "$apt/download" && apt-get -q "${opts[@]}" download libminiaudio-dev) >&2
    local deb
    deb=$(ls "$apt/download/"libminiaudio-dev_*.deb | head -n 1)
    rm -rf "$DEPS/miniaudio"
    mkdir -p "$DEPS/miniaudio"
    dpkg-deb -x "$deb" "$DEPS/miniaudio" >&2
    if [[ ! -f $include/miniaudio.h ]]; then
        log "the downloaded package holds no usr/include/miniaudio.h"
        exit 1
    fi
    printf '%s\n' "$include"
}

MINIAUDIO_INCLUDE_DIR=""
if installed libminiaudio-dev; then
    :
elif [[ -f $DEPS/miniaudio/usr/include/miniaudio.h ]]; then
    MINIAUDIO_INCLUDE_DIR="$DEPS/miniaudio/usr/include"
else
    if ! has_candidate libminiaudio-dev; then
        apt_update_once
    fi
    if has_candidate libminiaudio-dev; then
        install_missing libminiaudio-dev
    else
        MINIAUDIO_INCLUDE_DIR=$(miniaudio_private)
    fi
fi

export MINIAUDIO_INCLUDE_DIR
if [[ -n $MINIAUDIO_INCLUDE_DIR ]]; then
    log "miniaudio: $MINIAUDIO_INCLUDE_DIR (configure with -DMINIAUDIO_INCLUDE_DIR=$MINIAUDIO_INCLUDE_DIR)"
    printf 'MINIAUDIO_INCLUDE_DIR=%s\n' "$MINIAUDIO_INCLUDE_DIR"
else
    log "miniaudio: from the system (/usr/include)"
fi
log "everything is installed"
