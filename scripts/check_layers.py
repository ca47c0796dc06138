#!/usr/bin/env python3
"""Keeps the map of the code.

Fails (exit 1, one line per fault) when
  - a file under src/db, src/models, src/repositories or src/util includes a
    header of a higher layer: services, commands, boundary, net, shell, cli and lib
    are above all four, repositories is above db and models, and everything
    but json is above util;
  - a top folder of src/models, src/repositories, src/services, src/commands
    or src/boundary/commands, or a folder of tests/ that mirrors one of them,
    is not an area of the README's table of areas.
Run from anywhere: python3 scripts/check_layers.py
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LOWER = ("db", "models", "repositories", "util")
TOP = ("services", "commands", "boundary", "net", "shell", "cli", "lib")
# What each lower layer may not include, beside the top layers.
ALSO_HIGHER = {
    "db": ("repositories",),
    "models": ("repositories",),
    "repositories": (),
    "util": ("db", "models", "repositories"),
}
AREA_LAYERS = ("models", "repositories", "services", "commands", "boundary/commands")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def readme_areas():
    """The areas: the first column of the README's table under "## Areas"."""
    areas, in_section = set(), False
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                in_section = line.strip() == "## Areas"
                continue
            m = re.match(r"^\|\s*`([a-z_]+)`\s*\|", line)
            if in_section and m:
                areas.add(m.group(1))
    return areas


def upward_includes():
    faults = []
    for layer in LOWER:
        base = os.path.join(ROOT, "src", layer)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith((".hpp", ".cpp", ".h", ".inc")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for no, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1).split("/", 1)[0] in TOP + ALSO_HIGHER[layer]:
                            rel = os.path.relpath(path, ROOT)
                            faults.append(f"{rel}:{no}: {layer} includes a higher layer: {m.group(1)}")
    return faults


def unknown_areas(areas):
    faults = []
    for top in ("src", "tests"):
        for layer in AREA_LAYERS:
            base = os.path.join(ROOT, top, layer)
            if not os.path.isdir(base):
                continue
            for name in sorted(os.listdir(base)):
                path = os.path.join(base, name)
                if not os.path.isdir(path):
                    continue
                if name not in areas:
                    faults.append(f"{top}/{layer}/{name}: not an area of the README's table of areas")
    return faults


def main():
    areas = readme_areas()
    if not areas:
        print("README.md has no table of areas under \"## Areas\"")
        return 1
    faults = upward_includes() + unknown_areas(areas)
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} fault(s) in the map of the code")
        return 1
    print(f"map of the code: {len(areas)} areas, no upward includes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
