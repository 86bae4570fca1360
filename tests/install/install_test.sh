#!/usr/bin/env bash
# install_test.sh BUILD_DIR WORK_DIR SCRIPT: installs the build into a temporary prefix, moves the
# installed tree elsewhere (the program must find its assets from its own place, not from a path
# built in), checks the files a desktop and Debian need, and starts the installed program headless to
# the menu with its save in the XDG data home, from bin/ and from games/ (where the .deb puts it).
# One line per failure; exit 1 on any.
set -uo pipefail
build=$1 work=$2 script=$3
rm -rf "$work"
mkdir -p "$work"
fail=0
check() { [ -e "$2" ] || { echo "FAIL $1: no $2"; fail=1; }; }

cmake --install "$build" --prefix "$work/stage" >"$work/install.log" 2>&1 || {
    echo "FAIL cmake --install:"
    cat "$work/install.log"
    exit 1
}
mv "$work/stage" "$work/moved"
p=$work/moved
check program "$p/bin/rollingbits"
check "text table" "$p/share/rollingbits/assets/Languages/Chinese.txt"
check "English text table" "$p/share/rollingbits/assets/Languages/English.txt"
check music "$p/share/rollingbits/assets/Music/Marked.wav"
check "desktop entry" "$p/share/applications/rollingbits.desktop"
check "scalable icon" "$p/share/icons/hicolor/scalable/apps/rollingbits.svg"
for n in 16 32 48 64 128 256 512; do check "icon $n" "$p/share/icons/hicolor/${n}x${n}/apps/rollingbits.png"; done
check "AppStream metadata" "$p/share/metainfo/org.example.rollingbits.metainfo.xml"
check copyright "$p/share/doc/rollingbits/copyright"
check changelog "$p/share/doc/rollingbits/changelog.gz"
# The man page is written by help2man, where the build found it.
[ -e "$build/packaging/rollingbits.6.gz" ] && check "man page" "$p/share/man/man6/rollingbits.6.gz"
grep -qx 'Categories=Game;Education;LogicGame;' "$p/share/applications/rollingbits.desktop" ||
    { echo "FAIL desktop entry: Categories"; fail=1; }
grep -qx 'Exec=rollingbits' "$p/share/applications/rollingbits.desktop" || { echo "FAIL desktop entry: Exec"; fail=1; }
grep -qx 'Icon=rollingbits' "$p/share/applications/rollingbits.desktop" || { echo "FAIL desktop entry: Icon"; fail=1; }
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$p/share/applications/rollingbits.desktop" || { echo "FAIL desktop entry: not valid"; fail=1; }
fi

# A player with nothing set but a home and a Chinese locale (the texts looked for below are Chinese);
# no override of the asset directory.
program=$p/bin/rollingbits
run() {
    env -u RB_ASSETS -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u XDG_CONFIG_HOME LC_MESSAGES=zh_CN.UTF-8 \
        HOME="$work/home" XDG_DATA_HOME="$work/xdg" \
        "$program" --headless --script "$script" "$@"
}
for dir in bin games; do
    if [ $dir = games ]; then
        mkdir -p "$p/games"
        mv "$p/bin/rollingbits" "$p/games/rollingbits"
        program=$p/games/rollingbits
        rm -rf "$work/xdg"
    fi
    out=$(run 2>&1)
    code=$?
    if [ $code -ne 0 ] || ! grep -qx 'count MainUI = 1' <<<"$out"; then
        echo "FAIL the installed program in $dir/ did not reach the menu (exit $code):"
        echo "$out"
        fail=1
    fi
    grep -q '^error: ' <<<"$out" && { echo "FAIL the installed program in $dir/ logged errors:"; grep '^error: ' <<<"$out"; fail=1; }
    check "save file in the XDG data home ($dir/)" "$work/xdg/rollingbits/game.data"
    [ -e "$work/home/.local/share/rollingbits" ] && { echo "FAIL data written beside XDG_DATA_HOME"; fail=1; }
done

# The assets it read are the installed ones: without the installed text table it says so, naming
# the installed directory.
rm "$p/share/rollingbits/assets/Languages/Chinese.txt"
out=$(run 2>&1)
want="Text table \"Languages/Chinese\" not found under $(cd "$p/share/rollingbits/assets" && pwd -P)"
grep -qF "$want" <<<"$out" || { echo "FAIL the installed program did not read its installed assets:"; echo "$out"; fail=1; }

[ $fail -eq 0 ] && echo "installed, moved and started from $p"
exit $fail
