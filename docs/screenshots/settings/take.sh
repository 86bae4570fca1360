#!/usr/bin/env bash
# Takes the screenshots in this folder in a 1920x1080 window under Xvfb, from a fresh data directory:
# the settings panel, the panel right after English is chosen, and a level in English.
# Usage: docs/screenshots/settings/take.sh [path/to/rollingbits]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
game="${1:-$here/../../../build/release/app/rollingbits}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
cd "$here"
# The first picture is the Chinese panel, whatever the machine's locale.
xvfb-run -a -s "-screen 0 1920x1080x24" env -u LC_ALL LC_MESSAGES=zh_CN.UTF-8 LIBGL_ALWAYS_SOFTWARE=1 \
    SDL_AUDIODRIVER=dummy "$game" \
    --window 1920x1080 --data-dir "$data" --script take.txt > /dev/null
ls -1 "$here"/*.png
