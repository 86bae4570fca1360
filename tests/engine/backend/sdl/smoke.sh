#!/bin/sh
# smoke.sh GAME OUTDIR SCRIPT: plays SCRIPT in a window on a virtual display with Mesa's software
# renderer, from a fresh data directory, leaving its screenshots and log in OUTDIR.
set -eu
game=$1 out=$2 script=$3
rm -rf "$out"
mkdir -p "$out"
cd "$out"
# In Chinese whatever the machine's locale: the pictures are the README's.
exec xvfb-run -a -s "-screen 0 1920x1080x24" env -u LC_ALL LC_MESSAGES=zh_CN.UTF-8 LIBGL_ALWAYS_SOFTWARE=1 \
    "$game" --window 1280x720 \
    --script "$script" --data-dir "$out/data" --screenshot level.png --log game.log
