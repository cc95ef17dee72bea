#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Refuses an include between src/ folders that runs up.

The order is read from the vx_folder(...) lines of src/CMakeLists.txt, the same lines that
make one library per folder: a folder may include itself and the folders below it, directly
or through those. Every file under src/ must lie in a folder that has a library.
  scripts/layers.py [repository]     exit 0: all includes run down; 1: a list of those that do not
"""
import os
import re
import sys

repo = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
src = os.path.join(repo, "src")

below = {}
with open(os.path.join(src, "CMakeLists.txt"), encoding="utf-8") as f:
    for m in re.finditer(r"^\s*vx_folder\(([^)]*)\)", f.read(), re.M):
        words = m.group(1).split()
        folder, rest = words[0], words[1:]
        below[folder] = rest[rest.index("BELOW") + 1:] if "BELOW" in rest else []

def reachable(folder, seen=None):
    seen = set() if seen is None else seen
    for b in below.get(folder, []):
        if b not in seen:
            seen.add(b)
            reachable(b, seen)
    return seen

allowed = {folder: reachable(folder) | {folder} for folder in below}
include = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')
faults = []

for root, dirs, files in os.walk(src):
    dirs.sort()
    for name in sorted(files):
        if not re.search(r"\.(h|cpp|h\.in)$", name):
            continue
        path = os.path.join(root, name)
        rel = os.path.relpath(path, src)
        folder = os.path.dirname(rel)
        if folder not in below:
            faults.append(f"src/{rel}: src/{folder} has no vx_folder line in src/CMakeLists.txt")
            continue
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = include.match(line)
                if not m:
                    continue
                target = m.group(1)
                # A quoted name is looked up beside the file first.
                beside = os.path.normpath(os.path.join(root, target))
                if line.lstrip().startswith("#") and '"' in line and os.path.exists(beside):
                    target = os.path.relpath(beside, src)
                elif not os.path.exists(os.path.join(src, target)):
                    continue  # Qt, the system, or a generated header outside src/
                if target.startswith(".."):
                    faults.append(f"src/{rel}:{number}: {m.group(1)} lies outside src/")
                    continue
                to = os.path.dirname(target)
                if to not in allowed[folder]:
                    faults.append(f"src/{rel}:{number}: src/{folder} includes {target}, "
                                  f"but src/{to} is not below it")

for fault in faults:
    print(fault)
if faults:
    print(f"{len(faults)} include(s) against the folder order of src/CMakeLists.txt", file=sys.stderr)
    sys.exit(1)
print(f"includes run down: {len(below)} folders")
