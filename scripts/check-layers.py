#!/usr/bin/env python3
"""Fails when a folder of src/ includes a folder that is not below it in src/layers.txt.

src/layers.txt lists the folders lowest first, each with the folders it uses. A folder may
include itself and, transitively, what it uses; a folder may only use folders listed above it,
so the declared graph cannot have a cycle. The build runs this check before compiling the core,
and ctest runs it as the test "layers".
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


class LayerError(Exception):
    pass


def read_layers(path):
    """Answers ({folder: [used folders]} in declared order, {entry point files})."""
    uses = {}
    entry_points = set()
    for number, raw in enumerate(path.read_text().splitlines(), start=1):
        line = raw.split("#", 1)[0].split()
        if not line:
            continue
        where = f"{path}:{number}"
        if line[0] == "entry":
            if len(line) != 2:
                raise LayerError(f"{where}: an entry line names one file")
            entry_points.add(line[1])
            continue
        if len(line) < 2:
            raise LayerError(f"{where}: expected a folder, its library (or -) and what it uses")
        folder, used = line[0], [] if line[2:] == ["-"] else line[2:]
        if folder in uses:
            raise LayerError(f"{where}: {folder} is declared twice")
        for below in used:
            if below not in uses:
                raise LayerError(
                    f"{where}: {folder} uses {below}, which is not declared above it "
                    "(a layer may only use layers below it, so that no cycle can form)")
        uses[folder] = used
    return uses, entry_points


def reachable(uses):
    allowed = {}
    for folder, used in uses.items():  # declared order: every used folder is done already
        allowed[folder] = {folder}.union(*(allowed[below] for below in used))
    return allowed


def folder_of(path, folders):
    """The longest declared folder that `path` (relative to src/) lies in, or None."""
    best = None
    for folder in folders:
        if (path == folder or path.startswith(folder + "/")) and (
                best is None or len(folder) > len(best)):
            best = folder
    return best


def violations(src, uses, entry_points):
    allowed = reachable(uses)
    found = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp") or not file.is_file():
            continue
        relative = file.relative_to(src).as_posix()
        if relative in entry_points:
            continue
        owner = folder_of(relative, uses)
        if owner is None:
            continue
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), start=1):
            match = INCLUDE.match(line)
            if not match or "/" not in match.group(1):
                continue
            target = folder_of(match.group(1), uses)
            if target is not None and target not in allowed[owner]:
                found.append(f"src/{relative}:{number}: {owner} may not include "
                             f"{match.group(1)} ({target} is not below {owner})")
    return found


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    src = root / "src"
    try:
        uses, entry_points = read_layers(src / "layers.txt")
    except LayerError as error:
        print(error, file=sys.stderr)
        return 1
    found = violations(src, uses, entry_points)
    for line in found:
        print(line, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
