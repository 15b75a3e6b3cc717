#!/usr/bin/env bash
# Installs the Debian package on a fresh system of this machine's Debian
# release, the one the package is built on, and takes it out again, as a
# player would, in a minimal system made by debootstrap under build-package/
# (the first run fetches it; each run works on a copy, removed when every
# check passed). A package needs the libraries of the release it was built
# on: a fresh Debian 12 cannot take one built on Debian 13.
#
#   apt-get install ./zorvander_<version>_amd64.deb   its dependencies from
#                                                     that release alone
#   zorvander --version
#   zorvander under Xvfb: the window opens, Return starts a game, SIGTERM
#                         ends it with status 0 and nothing printed
#   apt-get remove zorvander                          no file of it left
#
# Needs root and the machine's Debian mirror; not part of the test command
# (it downloads about 200 packages). Builds the package first when
# build-package/ has none.
#
#   scripts/check-package.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

log() { printf 'check-package: %s\n' "$*"; }
fail() { log "FAILED: $*" >&2; exit 1; }

[[ $(id -u) -eq 0 ]] || fail "needs root (debootstrap and chroot)"
dir="$ZV_ROOT/build-package"
deb=$(ls "$dir"/zorvander_*.deb 2>/dev/null | head -n 1 || true)
if [[ -z $deb ]]; then
    "$ZV_ROOT/scripts/package.sh"
    deb=$(ls "$dir"/zorvander_*.deb | head -n 1)
fi
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap >/dev/null

release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[[ -n $release ]] || fail "no VERSION_CODENAME in /etc/os-release: which Debian release is this?"
base="$dir/$release-base"
root="$dir/$release"
if [[ ! -f $base/.complete ]]; then
    mirror=$(debian_mirror | head -n 1)
    [[ -n $mirror ]] || fail "no Debian mirror in this machine's apt sources"
    log "debootstrap $release from $mirror into $base"
    rm -rf "$base"
    debootstrap --variant=minbase "$release" "$base" "$mirror" >"$dir/debootstrap.log" 2>&1 ||
        fail "debootstrap failed (see $dir/debootstrap.log)"
    touch "$base/.complete"
fi

unmount() {
    local m
    for m in dev/pts dev sys proc; do
        mountpoint -q "$root/$m" && umount "$root/$m"
    done
    return 0
}
trap unmount EXIT
unmount
rm -rf --one-file-system "$root"
cp -a "$base" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/root/"
mount --bind /proc "$root/proc"
mount --bind /sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"

in_root() {
    chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games \
        DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 bash -euo pipefail -c "$1"
}

name=$(basename "$deb")
log "apt-get install ./$name"
in_root "apt-get update -q >/dev/null && apt-get install -y -q ./root/$name" >"$dir/check-install.log" 2>&1 ||
    fail "apt-get install failed (see $dir/check-install.log)"
in_root "dpkg-query -W -f='\${Status}\n' fonts-inter | grep -q 'install ok installed'" ||
    fail "fonts-inter was not installed with the game"
in_root "dpkg -L zorvander" >"$dir/check-files.txt"
count=$(in_root 'n=0; while read -r f; do [[ -d $f ]] || n=$((n + 1)); done; echo $n' <"$dir/check-files.txt")
version=$(in_root "zorvander --version")
log "zorvander --version: $version"
expected=${name#zorvander_}
expected="ZORVANDER ${expected%%_*}"
[[ $version == "$expected" ]] || fail "--version printed '$version', not '$expected'"

log "a run under Xvfb (the X tools come from $release too)"
in_root "apt-get install -y -q xvfb xdotool" >>"$dir/check-install.log" 2>&1 ||
    fail "could not install Xvfb in the $release system (see $dir/check-install.log)"
in_root '
    mkdir -p /root/player
    Xvfb :77 -screen 0 1024x768x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
    xvfb=$!
    trap "kill $xvfb 2>/dev/null || true" EXIT
    for i in $(seq 50); do [[ -e /tmp/.X11-unix/X77 ]] && break; sleep 0.1; done
    export DISPLAY=:77 HOME=/root/player
    zorvander >/tmp/game.out 2>/tmp/game.err &
    game=$!
    window=""
    for i in $(seq 100); do
        window=$(xdotool search --name "^ZORVANDER" 2>/dev/null | head -n 1 || true)
        [[ -n $window ]] && break
        sleep 0.1
    done
    [[ -n $window ]] || { echo "no game window appeared" >&2; exit 1; }
    xdotool key --window "$window" Return
    sleep 2
    kill -0 $game || { echo "the game ended by itself" >&2; exit 1; }
    kill -TERM $game
    status=0; wait $game || status=$?
    [[ $status -eq 0 ]] || { echo "status $status after SIGTERM" >&2; exit 1; }
    if [[ -s /tmp/game.out || -s /tmp/game.err ]]; then
        echo "the game printed:" >&2; cat /tmp/game.out /tmp/game.err >&2; exit 1
    fi
' || fail "the installed game did not run as expected"

log "apt-get remove zorvander"
in_root "apt-get remove -y -q zorvander >/dev/null"
left=$(in_root 'while read -r f; do [[ -f $f || -L $f ]] && echo "$f"; done' <"$dir/check-files.txt" || true)
[[ -z $left ]] || fail "files left after removal: $left"
unmount
rm -rf --one-file-system "$root"  # kept when a check fails, for a look inside
log "passed: installed on a fresh $release with its dependencies, ran, removed; none of its $count files left"
