#!/usr/bin/env bash
# Takes the level screenshots in this folder: each level at its start and after its first completed
# table, in a 1920x1080 window under Xvfb. Usage: [ONLY=9] docs/screenshots/levels/take.sh [path/to/rollingbits]
# (ONLY=N retakes level N alone).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
game="${1:-$here/../../../build/release/app/rollingbits}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
cd "$here"
for script in scripts/level${ONLY:-}*.txt; do
    n="$(basename "$script" | sed -E 's/^level([0-9]+)_.*/\1/')"
    xvfb-run -a -s "-screen 0 1920x1080x24" "$game" --window 1920x1080 --scene $((n + 2)) \
        --data-dir "$data" --script "$script" > /dev/null
done
ls -1 "$here"/*.png
