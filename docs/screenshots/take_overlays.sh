#!/usr/bin/env bash
# Takes overlays.png in this folder (overlays.txt) in a 1920x1080 window under Xvfb, from a data
# directory whose save file is damaged. Usage: docs/screenshots/take_overlays.sh [path/to/rollingbits]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
game="${1:-$here/../../build/release/app/rollingbits}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
printf 'not a save file' > "$data/game.data"
cd "$here"
# In Chinese whatever the machine's locale, like the README's other pictures.
xvfb-run -a -s "-screen 0 1920x1080x24" env -u LC_ALL LC_MESSAGES=zh_CN.UTF-8 LIBGL_ALWAYS_SOFTWARE=1 \
    "$game" --window 1920x1080 \
    --data-dir "$data" --script overlays.txt > /dev/null
ls -1 "$here/overlays.png"
