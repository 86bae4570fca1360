#!/bin/sh
# replay.sh GAME OUTDIR SCRIPT FPS...: plays SCRIPT headless, checks its "#>" lines in order, then plays
# it in a window held at each FPS on a virtual display; every log must be the headless one, line for
# line (date stamps aside).
set -eu
game=$1 out=$2 script=$3
shift 3
name=$(basename "$script" .txt)
rm -rf "$out"
mkdir -p "$out"
mask() { sed -E 's#[0-9]{1,2}/[0-9]{1,2}/[0-9]{4} [0-9]{1,2}:[0-9]{2}:[0-9]{2}#STAMP#g' "$1"; }

"$game" --headless --data-dir "$out/data.headless" --script "$script" > "$out/$name.headless.log" 2>&1 || {
    echo "the headless run failed:"; tail -20 "$out/$name.headless.log"; exit 1; }
# The expectations, in order: each one a part of a later line than the one before.
grep '^#> ' "$script" | cut -c4- > "$out/expected.txt"
awk 'NR == FNR { want[n++] = $0; next } i < n && index($0, want[i]) { i++ }
     END { if (i < n) { print "never logged (in order): " want[i]; exit 1 } }' \
    "$out/expected.txt" "$out/$name.headless.log"
mask "$out/$name.headless.log" > "$out/headless.masked"

status=0
for fps in "$@"; do
    log="$out/$name.$fps.log"
    xvfb-run -a -s "-screen 0 1920x1080x24" env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
        "$game" --window 1280x720 --max-fps "$fps" --data-dir "$out/data.$fps" --script "$script" \
        > "$log" 2>&1 || { echo "the window at $fps fps failed:"; tail -20 "$log"; status=1; continue; }
    if mask "$log" | diff "$out/headless.masked" - > "$out/$name.$fps.diff"; then
        echo "$fps fps: the headless log, line for line ($(wc -l < "$log") lines)"
    else
        echo "$fps fps: the log differs from the headless one:"
        head -20 "$out/$name.$fps.diff"
        status=1
    fi
done
exit $status
