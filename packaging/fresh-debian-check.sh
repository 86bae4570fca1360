#!/usr/bin/env bash
# fresh-debian-check.sh PACKAGE.deb: installs the .deb with apt on a new minimal Debian 12 (debootstrap,
# from Debian's own archive) and starts the installed game (/usr/games/rollingbits, found by name in a
# player's login shell) headless to the menu as a new user, whose save must land in
# ~/.local/share/rollingbits; the demo without a display must leave that folder alone. Needs root and
# the archive; takes a minute or two.
# Not part of ./test.sh (it downloads a base system); run it before a release.
set -euo pipefail
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "fresh-debian-check.sh: needs root (debootstrap, chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || apt-get install -y --no-install-recommends debootstrap
root=$(mktemp -d /tmp/rb-fresh-XXXXXX)
chmod 755 "$root"
cleanup() {
    mountpoint -q "$root/proc" && umount "$root/proc"
    rm -rf --one-file-system "$root"
}
trap cleanup EXIT
debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$root.log" 2>&1 ||
    { tail -20 "$root.log"; exit 1; }
rm -f "$root.log"
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/rollingbits.deb"
cp "$here/../tests/install/menu.txt" "$root/tmp/menu.txt"
chroot "$root" bash -c 'apt-get update -q >/dev/null &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/rollingbits.deb >/tmp/apt.log 2>&1 ||
    { cat /tmp/apt.log; exit 1; }'
chroot "$root" useradd -m player
found=$(chroot "$root" su - player -c 'command -v rollingbits')
[ "$found" = /usr/games/rollingbits ] || { echo "FAIL a player's shell finds '$found', not /usr/games/rollingbits"; exit 1; }
out=$(chroot "$root" su - player -c 'env -u DISPLAY -u WAYLAND_DISPLAY rollingbits')
grep -qx 'count MainUI = 1' <<<"$out" || { echo "FAIL the demo did not play:"; echo "$out"; exit 1; }
[ -e "$root/home/player/.local/share/rollingbits" ] && { echo "FAIL the demo wrote into the player's data folder"; exit 1; }
out=$(chroot "$root" su - player -c 'rollingbits --headless --script /tmp/menu.txt')
grep -qx 'count MainUI = 1' <<<"$out" || { echo "FAIL the installed game did not reach the menu:"; echo "$out"; exit 1; }
[ -f "$root/home/player/.local/share/rollingbits/game.data" ] || { echo "FAIL no save in the data home"; exit 1; }
chroot "$root" test -f /usr/share/man/man6/rollingbits.6.gz || { echo "FAIL no man page"; exit 1; }
echo "$(basename "$deb"): installed on a fresh Debian 12 and started to the menu"
