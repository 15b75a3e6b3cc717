"""The game's palette as platform/platform.h defines it, for the scripts
that draw or check the game's colours (the icon, the end-to-end tests), so
that a colour is written once, in the code.

    import palette
    palette.load()["SkyBlue"]   # (135, 206, 250)
"""

import os
import re

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "platform.h")

# inline constexpr Colour SkyBlue = PackColour(135, 206, 250);
_ENTRY = re.compile(r"^inline constexpr Colour (\w+) = PackColour\((\d+), (\d+), (\d+)\);", re.MULTILINE)


def load(header=HEADER):
    """Every colour of the palette by its name in the code, as (r, g, b)."""
    with open(header, encoding="utf-8") as f:
        text = f.read()
    colours = {m[1]: (int(m[2]), int(m[3]), int(m[4])) for m in _ENTRY.finditer(text)}
    if not colours:
        raise RuntimeError(f"no palette in {header}")
    return colours
