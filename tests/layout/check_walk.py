#!/usr/bin/env python3
"""Holds a walk's log (walk.txt's "buttons" and "font" lines) to the limits of a child's finger and eye:
every button at least 44x44 px with 8 px to the next, every label at least 12 px (reading text 14), the
machine's captions at least 10 px.

usage: check_walk.py [--no-machines] LOG [NAME]  -- exits 1 with one line per fault; --no-machines for a
walk that opens no machine, so has no captions to measure."""
import re
import sys

MIN_SIDE, MIN_GAP, MIN_FONT, MIN_BODY, MIN_CAPTION = 44, 8, 12, 14, 10
# Reading text: the narrator's lines and the guides' steps.
BODY = ("BinaryAnimShow.speak", "GuideText.texts")


def faults(lines, machines=True):
    out, screen, shown, fonts, captions = [], 0, [], 0, 0
    def gaps():
        for i, (a, ra) in enumerate(shown):
            for b, rb in shown[i + 1:]:
                dx = max(rb[0] - (ra[0] + ra[2]), ra[0] - (rb[0] + rb[2]))
                dy = max(rb[1] - (ra[1] + ra[3]), ra[1] - (rb[1] + rb[3]))
                if max(dx, dy) < MIN_GAP:
                    out.append(f"screen {screen}: {a} and {b} are {max(dx, dy)} px apart")
    for line in lines:
        if m := re.match(r"buttons (\d+)$", line):
            gaps()
            screen, shown = screen + 1, []
        elif m := re.match(r"button (\S+) = (-?\d+) (-?\d+) (\d+) (\d+)$", line):
            name, r = m.group(1), [int(v) for v in m.groups()[1:]]
            shown.append((name, r))
            if r[2] < MIN_SIDE or r[3] < MIN_SIDE:
                out.append(f"screen {screen}: {name} is {r[2]}x{r[3]} px")
        elif m := re.match(r"font (\S+) = ([\d.]+)$", line):
            fonts += 1
            limit = MIN_BODY if m.group(1).startswith(BODY) else MIN_FONT
            if float(m.group(2)) < limit:
                out.append(f"{m.group(1)} is drawn at {m.group(2)} px, under {limit}")
        elif m := re.match(r"captions = ([\d.]+)$", line):
            captions += 1
            if float(m.group(1)) < MIN_CAPTION:
                out.append(f"screen {screen}: a machine caption is drawn at {m.group(1)} px, under {MIN_CAPTION}")
    gaps()
    if screen == 0 or fonts == 0:
        out.append("no buttons or font lines: the walk did not run")
    if machines and captions == 0:
        out.append("no captions lines: no machine was measured")
    return out


if __name__ == "__main__":
    args = sys.argv[1:]
    machines = "--no-machines" not in args
    args = [a for a in args if a != "--no-machines"]
    found = faults(open(args[0], encoding="utf-8", errors="replace").read().splitlines(), machines)
    for f in found:
        print(f"{args[1] if len(args) > 1 else args[0]}: {f}")
    sys.exit(1 if found else 0)
