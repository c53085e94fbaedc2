#!/usr/bin/env python3
"""The folder-level include graph of src/: which folder includes which.

A folder is a file's directory under src/ (engine/physics, game/story,
app/bot). An arrow A -> B means some file in A includes a header in B, with
the number of such #include lines. Folders that reach each other through
their arrows form a knot: they cannot be read, built or tested one without
the other, so every arrow inside a knot is listed as running back.

    scripts/include_graph.py            the knots and their arrows
    scripts/include_graph.py --all      every arrow as well
    scripts/include_graph.py --check    exit 1 when there is a knot
    scripts/include_graph.py --under engine   only the folders under src/engine
"""
import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_graph(src, under=""):
    edges = defaultdict(int)
    folders = set()
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp", ".hpp", ".inl")):
                continue
            path = os.path.join(root, name)
            here = os.path.relpath(root, src)
            if under and not (here + "/").startswith(under.rstrip("/") + "/"):
                continue
            folders.add(here)
            with open(path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = os.path.dirname(m.group(1))
                    if not os.path.isfile(os.path.join(src, m.group(1))):
                        continue  # a header of a library or beside the file
                    if under and not (target + "/").startswith(under.rstrip("/") + "/"):
                        continue
                    if target != here:
                        edges[(here, target)] += 1
    return folders, edges


def knots(folders, edges):
    """Strongly connected components with more than one folder (Tarjan)."""
    out = defaultdict(list)
    for a, b in edges:
        out[a].append(b)
    index, low, stack, on, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in out[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                found.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in sorted(folders | {b for _, b in edges}):
        if v not in index:
            visit(v)
    return found


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--src", default=os.path.join(os.path.dirname(__file__), "..", "src"))
    p.add_argument("--under", default="", help="only folders under this one (engine, game/story)")
    p.add_argument("--all", action="store_true", help="print every arrow")
    p.add_argument("--check", action="store_true", help="exit 1 when folders include each other")
    a = p.parse_args()
    folders, edges = folder_graph(os.path.normpath(a.src), a.under)
    if a.all:
        for (x, y), n in sorted(edges.items()):
            print(f"{x} -> {y} ({n})")
        print()
    found = knots(folders, edges)
    back = 0
    for comp in found:
        members = set(comp)
        print("knot: " + ", ".join(comp))
        for (x, y), n in sorted(edges.items()):
            if x in members and y in members:
                print(f"  {x} -> {y} ({n})")
                back += 1
    print(f"{len(folders)} folders, {len(edges)} arrows, {len(found)} knots, {back} arrows inside knots")
    return 1 if a.check and found else 0


if __name__ == "__main__":
    sys.exit(main())
