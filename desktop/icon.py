#!/usr/bin/env python3
"""The game's icon: its ship over a submarine, in the game's colours, drawn
from rectangles and circles on a 64-unit grid, as the game draws its frames.

Writes the scalable SVG and a PNG at each pixel size, rasterised here with
every edge snapped to whole pixels and no blending, so each size is crisp.
A shape that would shrink below one pixel keeps one pixel.

Usage: icon.py OUTPUT_DIR SIZE...
    writes OUTPUT_DIR/com.example.Zorvander.svg and
    OUTPUT_DIR/<SIZE>/com.example.Zorvander.png for each SIZE.
"""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform"))
import palette  # noqa: E402

NAME = "com.example.Zorvander"
GRID = 64
CORNER = 10  # radius of the tile's corners

# The game's own colours.
_P = palette.load()
SKY, SEA, BLACK, WHITE = _P["SkyBlue"], _P["SeaBlue"], _P["Black"], _P["White"]
NAVY, YELLOW, CYAN = _P["Navy"], _P["Yellow"], _P["Cyan"]

# ("rect", x0, y0, x1, y1, colour) or ("circle", cx, cy, r, colour), painted
# in order inside the rounded tile.
SHAPES = [
    ("rect", 0, 0, 64, 23, SKY),
    ("rect", 0, 23, 64, 64, SEA),
    ("rect", 0, 22, 64, 24, BLACK),           # the waterline
    # the ship: hull, cabin, funnel
    ("rect", 11, 15, 53, 19, WHITE),
    ("rect", 15, 19, 49, 22, WHITE),
    ("rect", 22, 9, 37, 15, WHITE),
    ("rect", 40, 5, 46, 15, WHITE),
    ("rect", 40, 5, 46, 7, BLACK),
    # a depth charge on its way down, a mine rising
    ("rect", 29, 29, 35, 35, YELLOW),
    ("circle", 53, 31, 3, CYAN),
    # the submarine: body with round ends, conning tower, periscope, tail fin
    ("rect", 16, 43, 48, 53, NAVY),
    ("circle", 16, 48, 5, NAVY),
    ("circle", 48, 48, 5, NAVY),
    ("rect", 34, 37, 43, 43, NAVY),
    ("rect", 38, 33, 40, 37, NAVY),
    ("rect", 6, 42, 10, 54, NAVY),
]


def hex_colour(c):
    return "#%02x%02x%02x" % c


def svg():
    body = []
    for shape in SHAPES:
        if shape[0] == "rect":
            _, x0, y0, x1, y1, c = shape
            body.append(f'    <rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" fill="{hex_colour(c)}"/>')
        else:
            _, cx, cy, r, c = shape
            body.append(f'    <circle cx="{cx}" cy="{cy}" r="{r}" fill="{hex_colour(c)}"/>')
    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{GRID}" height="{GRID}" '
        f'viewBox="0 0 {GRID} {GRID}" shape-rendering="crispEdges">',
        "  <title>ZORVANDER</title>",
        "  <defs>",
        '    <clipPath id="tile">',
        f'      <rect width="{GRID}" height="{GRID}" rx="{CORNER}" ry="{CORNER}"/>',
        "    </clipPath>",
        "  </defs>",
        '  <g clip-path="url(#tile)">',
        *body,
        "  </g>",
        "</svg>",
        "",
    ])


def snap(v, scale):
    """A grid coordinate to the nearest pixel edge (halves up)."""
    return int(v * scale + 0.5)


def span(a, b, scale, limit):
    """Pixel range [p, q) of the grid span [a, b), at least one pixel."""
    p, q = snap(a, scale), snap(b, scale)
    if q <= p:
        q = p + 1
    return max(0, min(p, limit - 1)), max(1, min(q, limit))


def in_circle(px, py, cx, cy, r):
    """Whether the centre of pixel (px, py) lies in the circle (pixels)."""
    dx, dy = px + 0.5 - cx, py + 0.5 - cy
    return dx * dx + dy * dy <= r * r


def raster(size):
    """RGBA rows of the icon at size x size pixels."""
    scale = size / GRID
    pixels = [[None] * size for _ in range(size)]
    for shape in SHAPES:
        if shape[0] == "rect":
            _, x0, y0, x1, y1, c = shape
            xa, xb = span(x0, x1, scale, size)
            ya, yb = span(y0, y1, scale, size)
            for y in range(ya, yb):
                pixels[y][xa:xb] = [c] * (xb - xa)
        else:
            _, cx, cy, r, c = shape
            pcx, pcy, pr = cx * scale, cy * scale, max(r * scale, 0.75)
            for y in range(max(0, int(pcy - pr) - 1), min(size, int(pcy + pr) + 2)):
                for x in range(max(0, int(pcx - pr) - 1), min(size, int(pcx + pr) + 2)):
                    if in_circle(x, y, pcx, pcy, pr):
                        pixels[y][x] = c
    # The rounded corners are transparent.
    radius = CORNER * scale
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            cx = min(max(x + 0.5, radius), size - radius)
            cy = min(max(y + 0.5, radius), size - radius)
            inside = in_circle(x, y, cx, cy, radius) if (cx != x + 0.5 or cy != y + 0.5) else True
            c = pixels[y][x]
            row += bytes((*c, 255)) if inside and c is not None else b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    data = zlib.compress(b"".join(b"\0" + row for row in rows), 9)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = sys.argv[1]
    try:
        sizes = [int(s) for s in sys.argv[2:]]
    except ValueError:
        print("icon.py: the sizes must be whole numbers", file=sys.stderr)
        return 2
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, f"{NAME}.svg"), "w", encoding="utf-8") as f:
        f.write(svg())
    for size in sizes:
        folder = os.path.join(out, str(size))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"{NAME}.png"), "wb") as f:
            f.write(png(raster(size), size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
