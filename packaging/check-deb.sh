#!/usr/bin/env bash
# check-deb.sh PACKAGE.deb [--no-rebuild]: the .deb is what Debian expects of a game.
#  - it holds the program (in /usr/games), its assets, the desktop entry, the icon, the AppStream
#    metadata, the man page, the copyright and the changelog, and nothing of the build or a player;
#  - it depends on what the game needs at run time;
#  - lintian finds no error and no warning (its infos are listed), and the AppStream metadata and the
#    desktop entry pass appstreamcli and desktop-file-validate;
#  - the same sources, copied to another folder and built there, give the same .deb byte for byte.
#    That is a second build of the game (without tests); --no-rebuild leaves it out.
# One line per failure; exit 1 on any.
set -uo pipefail
deb=$(realpath "$1")
rebuild=1
[ "${2:-}" = "--no-rebuild" ] && rebuild=0
src=$(cd "$(dirname "$0")/.." && pwd)
fail=0
failed() { echo "FAIL $*"; fail=1; }

files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
depends=$(dpkg-deb -f "$deb" Depends)
need_file() {
    grep -qx -- "$1" <<<"$files" || failed "$(basename "$deb") has no $1"
}
need_dep() {
    grep -qE -- "(^|[ ,|])$1( |,|$)" <<<"$depends" || failed "$(basename "$deb") does not depend on $1"
}
need_file /usr/games/rollingbits
need_file /usr/share/rollingbits/assets/Languages/Chinese.txt
need_file /usr/share/rollingbits/assets/Languages/English.txt
need_file /usr/share/rollingbits/assets/Music/Marked.wav
need_file /usr/share/rollingbits/assets/Audio/ui0.wav
need_file /usr/share/rollingbits/assets/Demo/demo.txt
need_file /usr/share/applications/rollingbits.desktop
need_file /usr/share/metainfo/org.example.rollingbits.metainfo.xml
need_file /usr/share/man/man6/rollingbits.6.gz
need_file /usr/share/doc/rollingbits/copyright
need_file /usr/share/doc/rollingbits/changelog.gz
need_file /usr/share/icons/hicolor/scalable/apps/rollingbits.svg
for n in 16 24 32 48 64 128 256 512; do
    need_file "/usr/share/icons/hicolor/${n}x${n}/apps/rollingbits.png"
done
for d in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libfontconfig1 fontconfig fonts-wqy-microhei; do
    need_dep "$d"
done
# Nothing of the build's or a player's own: no tests, no save file, nothing in /usr/bin.
if grep -E '/(test_|bench_)|game\.data|^/usr/bin/' <<<"$files"; then
    failed "$(basename "$deb") holds files of the build or of a player, or a program outside /usr/games"
fi

tmp=$(mktemp -d /tmp/rb-check-deb-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp/root"
root=$tmp/root

# The documents say the same version as the package.
version=$(dpkg-deb -f "$deb" Version)
zcat "$root/usr/share/doc/rollingbits/changelog.gz" | head -1 | grep -q "^rollingbits ($version) " ||
    failed "the changelog's newest entry is not $version"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.example.rollingbits.metainfo.xml" ||
    failed "the AppStream metadata has no release $version"
zcat "$root/usr/share/man/man6/rollingbits.6.gz" | grep -q '^\.SH OPTIONS' ||
    failed "the man page has no OPTIONS section"
if [ -x "$root/usr/games/rollingbits" ] && ! "$root/usr/games/rollingbits" --version | head -1 | grep -q " $version\$"; then
    failed "the program's --version does not say $version"
fi
file -b "$root/usr/games/rollingbits" | grep -q ', stripped' || failed "/usr/games/rollingbits is not stripped"
# Each screenshot the metadata names is one of docs/screenshots.
for shot in $(grep -o '<image>[^<]*</image>' "$root/usr/share/metainfo/org.example.rollingbits.metainfo.xml" |
              sed 's|.*/screenshots/||; s|</image>||'); do
    [ -f "$src/docs/screenshots/$shot" ] || failed "the AppStream metadata shows docs/screenshots/$shot, which is not there"
done

# What Debian's own tools say. Infos (and pedantic notes) are listed, not failed.
lint=$(lintian --display-info --pedantic --fail-on error,warning "$deb" 2>&1)
lint_rc=$?
lint=$(grep -v 'running with root privileges' <<<"$lint")
[ -n "$lint" ] && echo "$lint"
if [ $lint_rc -ne 0 ] || grep -qE '^[EW]: ' <<<"$lint"; then failed "lintian found errors or warnings"; fi
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.example.rollingbits.metainfo.xml" >"$tmp/as.log" 2>&1 ||
    { cat "$tmp/as.log"; failed "appstreamcli validate"; }
desktop=$(desktop-file-validate "$root/usr/share/applications/rollingbits.desktop" 2>&1)
desktop_rc=$?
# Its one hint is wanted: the game belongs in both the Game and the Education menu.
[ -n "$desktop" ] && echo "$desktop"
if [ $desktop_rc -ne 0 ] || grep -qE ': (error|warning): ' <<<"$desktop"; then failed "desktop-file-validate"; fi

# The same .deb from the same sources in another folder, at the same date (SOURCE_DATE_EPOCH from the
# package's own timestamps). The copy holds the files git tracks or would track, as they are now.
if [ $rebuild -eq 1 ]; then
    epoch=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | awk 'NR==1 {print $4 " " $5}')
    epoch=$(TZ=UTC date -d "$epoch" +%s)
    copy=$tmp/elsewhere/rollingbits
    mkdir -p "$copy"
    if git -C "$src" rev-parse --show-toplevel >/dev/null 2>&1; then
        git -C "$src" ls-files -z -co --exclude-standard |
            tar -C "$src" --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -C "$copy" -xf -
    else
        tar -C "$src" --exclude=./build -cf - . | tar -C "$copy" -xf -
    fi
    jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
    start=$(date +%s)
    if ! (cd "$copy" && export SOURCE_DATE_EPOCH=$epoch &&
          cmake --preset release -DRB_BUILD_TESTS=OFF -DRB_BUILD_BENCH=OFF &&
          cmake --build --preset release -j "$jobs" &&
          cpack --config build/release/CPackConfig.cmake -B "$tmp/again") >"$tmp/again.log" 2>&1; then
        tail -30 "$tmp/again.log"
        failed "the second build, from $copy, did not give a .deb"
    else
        again=$(ls "$tmp"/again/rollingbits_*.deb)
        if cmp -s "$deb" "$again"; then
            echo "$(basename "$deb"): built again from another folder in $(($(date +%s) - start)) s: the same bytes"
        else
            failed "$(basename "$deb") built again from another folder differs; what differs:"
            mkdir -p "$tmp/root2"
            dpkg-deb -x "$again" "$tmp/root2"
            diff <(dpkg-deb -I "$deb") <(dpkg-deb -I "$again")
            diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$again")
            diff -rq "$root" "$tmp/root2"
        fi
    fi
fi

[ $fail -eq 0 ] && echo "$(basename "$deb"): $(wc -l <<<"$files") entries; depends on $depends"
exit $fail
