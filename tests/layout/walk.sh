#!/bin/sh
# walk.sh GAME OUTDIR SIZE...: walks every screen (walk.txt) in a window of each size on a virtual display,
# in fresh storage, and holds each log to the finger's and the eye's limits (check_walk.py). WALK names
# another walk (walk_large.txt: the screens at the large text size).
set -eu
game=$1 out=$2
shift 2
here=$(dirname "$0")
rm -rf "$out"
mkdir -p "$out"
status=0
walk=${WALK:-$here/walk.txt}
# A walk that opens no machine has no captions to measure.
machines=
grep -q '^captions' "$walk" || machines=--no-machines
for size in "$@"; do
    log="$out/walk.$size.log"
    xvfb-run -a -s "-screen 0 1920x1080x24" env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
        "$game" --window "$size" --data-dir "$out/data.$size" --script "$walk" > "$log" 2>&1 ||
        { echo "the walk at $size failed:"; tail -20 "$log"; status=1; continue; }
    python3 "$here/check_walk.py" $machines "$log" "$size" || status=1
done
exit $status
