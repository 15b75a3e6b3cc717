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

# CPack makes the package's top folder (usr/) with mkdir, so the umask
# reaches the package: 022 keeps it 0755 (under 077 it would be 0700, and so
# would every folder dpkg makes from it on the player's system).
umask 022
dir="$ZV_ROOT/build-package"
"$ZV_ROOT/scripts/install-deps.sh" >/dev/null

# Debian's flags for a package build with every hardening feature
# (fortified sources, stack protector, read-only relocations bound at
# start-up), on top of the project's own. dpkg before 1.22 (Debian 12)
# leaves two of them out of "all": stack clash protection and, on amd64,
# control-flow protection; they are added here when missing.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
missing=(-fstack-clash-protection)
[[ $(dpkg --print-architecture) == amd64 ]] && missing+=(-fcf-protection)
cppflags="$(dpkg-buildflags --get CPPFLAGS)"
cflags="$(dpkg-buildflags --get CFLAGS) $cppflags"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
for flag in "${missing[@]}"; do
    [[ " $cflags " == *" $flag "* ]] || cflags+=" $flag"
    [[ " $cxxflags " == *" $flag "* ]] || cxxflags+=" $flag"
done
ldflags="$(dpkg-buildflags --get LDFLAGS)"

rm -f "$dir"/zorvander_*.deb
# The flags are given on the command line, not through the environment,
# which only the first configure of a build folder would read.
zv_configure "$dir" -DCMAKE_BUILD_TYPE=Release -DZV_WITH_QT=ON -DZV_BENCH=OFF \
    -DZV_DEBIAN_PACKAGE=ON -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
# Only what the package holds; the tests are built by scripts/test.sh.
zv_build "$dir" zorvander zv_desktop_files zv_debian_files
(cd "$dir" && cpack -G DEB >cpack.log 2>&1) || {
    cat "$dir/cpack.log" >&2
    echo "package.sh: cpack failed" >&2
    exit 1
}
deb=$(ls "$dir"/zorvander_*.deb)
echo "package.sh: $deb"
