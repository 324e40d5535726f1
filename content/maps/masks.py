#!/usr/bin/env python3
"""Draws the path grid and fog pictures of the level maps.

Each level's grid.png (103 x 77 cells of 10 x 10 map pixels, dark = blocked)
and fog.png (104 x 78 fog vertices, black = clear) are drawn from the shapes
below, so that they can be redrawn the same way after a change:

    python3 content/maps/masks.py            # every level listed below
    python3 content/maps/masks.py 11         # one level
"""
import os
import struct
import sys
import zlib

GRID_W, GRID_H = 103, 77
FOG_W, FOG_H = 104, 78
CELL = 10

# Blocked terrain per level: ellipses (centre x, centre y, half width, half
# height) and rectangles (left, top, right, bottom) in map pixels. Buildings
# and other objects block their own cells through their obstacle rectangles.
LEVELS = {
    # Levels 1 to 5: content/maps/masks_ep1a.py; the later levels have a
    # script of their own per group of five.
    # The bonus levels: a rocky meadow, rocks in the north.
    11: {"ellipses": [(850, 660, 130, 62), (560, 120, 110, 45)], "rects": []},
    22: {"ellipses": [(850, 660, 130, 62), (560, 120, 110, 45)], "rects": []},
    33: {"ellipses": [(850, 660, 130, 62), (560, 120, 110, 45)], "rects": []},
    44: {"ellipses": [(850, 660, 130, 62), (560, 120, 110, 45)], "rects": []},
    # The main menu's village: the pond, the buildings and the wood under the
    # menu on the right. A villager is drawn about 30 pixels below his map
    # point, so the well (drawn over 248..352 x 488..600) blocks the points
    # whose feet would stand on its posts and roof, up to its work place.
    50: {"ellipses": [(120, 660, 110, 56)],
         "rects": [(80, 270, 260, 400), (350, 390, 490, 495), (470, 560, 650, 655),
                   (246, 462, 356, 576), (680, 0, 1030, 780)]},
}


def png(width, height, rows):
    """An 8-bit RGB PNG of the given rows (each a bytes object of width * 3)."""
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def blocked(shapes, x, y):
    for cx, cy, rx, ry in shapes["ellipses"]:
        if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
            return True
    for left, top, right, bottom in shapes["rects"]:
        if left <= x < right and top <= y < bottom:
            return True
    return False


def draw(level, folder):
    """The grid and the fog of a level; a "dark" level's fog is white all
    over, so the dark covers the whole map until a light opens it."""
    shapes = LEVELS[level]
    rows = []
    for r in range(GRID_H):
        row = bytearray()
        for c in range(GRID_W):
            centre_x, centre_y = c * CELL + CELL / 2, r * CELL + CELL / 2
            row += b"\x00\x00\x00" if blocked(shapes, centre_x, centre_y) else b"\xff\xff\xff"
        rows.append(bytes(row))
    with open(os.path.join(folder, "grid.png"), "wb") as f:
        f.write(png(GRID_W, GRID_H, rows))
    fog = b"\xff" if shapes.get("dark") else b"\x00"
    with open(os.path.join(folder, "fog.png"), "wb") as f:
        f.write(png(FOG_W, FOG_H, [fog * (FOG_W * 3)] * FOG_H))


def run(levels, root, argv):
    """Draws the levels named on the command line (all of them without one)
    of a table of shapes into their folders under root."""
    LEVELS.update(levels)
    for level in [int(a) for a in argv] or sorted(levels):
        folder = os.path.join(root, str(level))
        os.makedirs(folder, exist_ok=True)
        draw(level, folder)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    levels = [int(a) for a in sys.argv[1:]] or sorted(LEVELS)
    for level in levels:
        folder = os.path.join(here, str(level))
        if os.path.isdir(folder):
            draw(level, folder)


if __name__ == "__main__":
    main()
