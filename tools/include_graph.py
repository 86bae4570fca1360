#!/usr/bin/env python3
"""Prints which game/ folders include which, and fails when the folders include each other in a cycle.

Usage: tools/include_graph.py [REPO_DIR]

Every `#include "folder/..."` in game/<folder>/ that names another game folder is an edge. The output is
one line per folder, `folder -> other, other`, bottom layers first; a cycle is printed as the chain of
folders and the include lines that make it, and the exit status is 1.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z0-9_]+)/[^"]+"')


def scan(game_dir):
    folders = sorted(d for d in os.listdir(game_dir) if os.path.isdir(os.path.join(game_dir, d)))
    edges = {f: {} for f in folders}  # folder -> {included folder: first "file:line" that does it}
    for folder in folders:
        for root, _, files in os.walk(os.path.join(game_dir, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".hpp", ".cpp", ".cc", ".inl")):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for n, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1) in edges and m.group(1) != folder:
                            where = f"{os.path.relpath(path, os.path.dirname(game_dir))}:{n}"
                            edges[folder].setdefault(m.group(1), where)
    return edges


def find_cycle(edges):
    """Returns one cycle as a list of folders (first == last), or None."""
    state = {f: 0 for f in edges}  # 0 unseen, 1 on the stack, 2 done
    stack = []

    def visit(f):
        state[f] = 1
        stack.append(f)
        for g in sorted(edges[f]):
            if state[g] == 1:
                return stack[stack.index(g):] + [g]
            if state[g] == 0:
                found = visit(g)
                if found:
                    return found
        stack.pop()
        state[f] = 2
        return None

    for f in sorted(edges):
        if state[f] == 0:
            found = visit(f)
            if found:
                return found
    return None


def layers(edges):
    """Folders ordered so that each comes after everything it includes (only valid without a cycle)."""
    order, done = [], set()
    while len(order) < len(edges):
        ready = sorted(f for f in edges if f not in done and all(g in done for g in edges[f]))
        order += ready
        done.update(ready)
    return order


def main():
    repo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    game_dir = os.path.join(os.path.abspath(repo), "game")
    if not os.path.isdir(game_dir):
        print(f"include_graph: no game/ folder under {repo}", file=sys.stderr)
        return 2
    edges = scan(game_dir)
    cycle = find_cycle(edges)
    if cycle:
        print("include_graph: the game folders include each other in a cycle:", file=sys.stderr)
        for a, b in zip(cycle, cycle[1:]):
            print(f"  {a} -> {b}  ({edges[a][b]})", file=sys.stderr)
        return 1
    for f in layers(edges):
        print(f"{f} -> {', '.join(sorted(edges[f])) or '(nothing)'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
