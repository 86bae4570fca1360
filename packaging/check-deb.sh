#!/usr/bin/env bash
# check-deb.sh PACKAGE.deb: the package holds the program, its assets, the desktop entry and the
# icon, and depends on what the game needs at run time. One line per failure; exit 1 on any.
set -euo pipefail
deb=$1
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
depends=$(dpkg-deb -f "$deb" Depends)
fail=0
need_file() {
    grep -qx -- "$1" <<<"$files" || { echo "FAIL $deb has no $1"; fail=1; }
}
need_dep() {
    grep -qE -- "(^|[ ,|])$1( |,|$)" <<<"$depends" || { echo "FAIL $deb does not depend on $1"; fail=1; }
}
need_file /usr/bin/rollingbits
need_file /usr/share/rollingbits/assets/Languages/Chinese.txt
need_file /usr/share/rollingbits/assets/Languages/English.txt
need_file /usr/share/rollingbits/assets/Music/Marked.wav
need_file /usr/share/rollingbits/assets/Audio/ui0.wav
need_file /usr/share/rollingbits/assets/Demo/demo.txt
need_file /usr/share/applications/rollingbits.desktop
need_file /usr/share/icons/hicolor/scalable/apps/rollingbits.svg
for n in 16 24 32 48 64 128 256 512; do
    need_file "/usr/share/icons/hicolor/${n}x${n}/apps/rollingbits.png"
done
for d in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libfontconfig1 fontconfig fonts-wqy-microhei; do
    need_dep "$d"
done
# Nothing of the build's or a player's own: no tests, no save file.
if grep -E '/(test_|bench_)|game\.data' <<<"$files"; then
    echo "FAIL $deb holds files of the build or of a player"
    fail=1
fi
[ $fail -eq 0 ] && echo "$deb: $(wc -l <<<"$files") entries; depends on $depends"
exit $fail
