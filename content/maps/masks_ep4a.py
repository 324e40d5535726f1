#!/usr/bin/env python3
"""Draws the path grid and fog pictures of the east's levels 34 to 38 with
the shapes and the picture writer of content/maps/masks.py:

    python3 content/maps/masks_ep4a.py          # every level below
    python3 content/maps/masks_ep4a.py 34       # one level

Every ground of these levels is a variant of svg/meadow.svg, so the pond in
the lower right is always blocked. Level 34's rock wall runs down x 560..600
with its gap at y 330..430 (the gorge object blocks the gap until the rope
is thrown). Level 35 has the stream with its ford at y 400..460 (the lava
blocks the ford until it is put out), the fire mountain in the north and
the little vent by the barn. Level 36 is open ground: the shaman's hill is
kept by his rods and his lightning, not by the grid. Level 37 has level
34's rock wall, its gap closed by the broken bridge until it is mended.
Level 38's village blocks its own cells through the buildings' obstacles.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import masks  # noqa: E402  (content/maps/masks.py, beside this script)

POND = (850, 660, 130, 62)
WALL = [(560, 0, 600, 330), (560, 430, 600, 768)]
STREAM = [(600, 0, 640, 400), (600, 460, 640, 768)]
VOLCANO = (420, 120, 105, 62)
VENT = (130, 580, 62, 34)
LEVELS = {
    34: {"ellipses": [POND], "rects": list(WALL)},
    35: {"ellipses": [POND, VOLCANO, VENT], "rects": list(STREAM)},
    36: {"ellipses": [POND], "rects": []},
    37: {"ellipses": [POND], "rects": list(WALL)},
    38: {"ellipses": [POND], "rects": []},
}


if __name__ == "__main__":
    masks.run(LEVELS, HERE, sys.argv[1:])
