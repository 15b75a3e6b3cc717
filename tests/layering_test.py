#!/usr/bin/env python3
"""No source file of a room includes a header of a higher room.

The rooms from the bottom up: platform, sound, game, records, shell, and on
top app and tools. Usage: layering_test.py SOURCE_ROOT
"""
import pathlib
import re
import sys

ROOMS = ["platform", "sound", "game", "records", "shell", "app", "tools"]
RANK = {room: min(i, 5) for i, room in enumerate(ROOMS)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^/"]+)/', re.MULTILINE)


def violations(root):
    found = []
    for room in ROOMS:
        for path in sorted((root / room).rglob("*")):
            if path.suffix not in (".h", ".cpp", ".c"):
                continue
            for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
                if target in RANK and RANK[target] > RANK[room]:
                    found.append(f"{path.relative_to(root)} includes a header of {target}/")
    return found


def main():
    root = pathlib.Path(sys.argv[1])
    missing = [room for room in ROOMS if not (root / room).is_dir()]
    if missing:
        print(f"no folder for the rooms {missing} under {root}")
        return 1
    found = violations(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
