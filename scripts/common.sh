# Shared by the scripts: paths, the CMake configure step, the Debian mirror.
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

# The first mirror of the main Debian archive among the machine's own apt
# sources (deb822 .sources files, then one-line sources.list entries).
debian_mirror() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f $f ]] || continue
        awk '
            function flush() {
                if (uris != "" && types ~ /(^|[ \t])deb([ \t]|$)/ && suites !~ /-security/ && uris !~ /security/) {
                    split(uris, u, /[ \t]+/); print u[1]; found = 1; exit
                }
                uris = ""; suites = ""; types = ""
            }
            /^[ \t]*$/ { flush(); next }
            /^[ \t]*#/ { next }
            tolower($1) == "uris:"   { $1 = ""; sub(/^[ \t]+/, ""); uris = $0 }
            tolower($1) == "suites:" { $1 = ""; sub(/^[ \t]+/, ""); suites = $0 }
            tolower($1) == "types:"  { $1 = ""; sub(/^[ \t]+/, ""); types = $0 }
            END { if (!found) flush() }
        ' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $f ]] || continue
        awk '
            $1 != "deb" { next }
            {
                i = 2
                if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                uri = $i; suite = $(i + 1)
                if (uri !~ /security/ && suite !~ /-security/) { print uri; exit }
            }
        ' "$f"
    done
}
