#!/usr/bin/env bash
# Builds the Debian package of the game with CPack:
#   build-package/zorvander_<version>_<arch>.deb
# in its own Release build (build-package/), with Debian's hardening flags,
# the binary stripped, miniaudio compiled in. Installs what is missing first.
#
#   scripts/package.sh            then, as root:
#   apt-get install ./build-package/zorvander_1.02_amd64.deb
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dir="$ZV_ROOT/build-package"
"$ZV_ROOT/scripts/install-deps.sh" >/dev/null

# Debian's flags for a package build (fortified sources, stack protector,
# read-only relocations), on top of the project's own.
export CPPFLAGS="$(dpkg-buildflags --get CPPFLAGS)"
export CFLAGS="$(dpkg-buildflags --get CFLAGS) $CPPFLAGS"
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"

rm -f "$dir"/zorvander_*.deb
zv_configure "$dir" -DCMAKE_BUILD_TYPE=Release -DZV_WITH_QT=ON -DZV_BENCH=OFF \
    -DZV_DEBIAN_PACKAGE=ON -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
# Only what the package holds; the tests are built by scripts/test.sh.
zv_build "$dir" zorvander zv_desktop_files zv_debian_files
(cd "$dir" && cpack -G DEB >cpack.log 2>&1) || {
    cat "$dir/cpack.log" >&2
    echo "package.sh: cpack failed" >&2
    exit 1
}
deb=$(ls "$dir"/zorvander_*.deb)
echo "package.sh: $deb"
