#!/usr/bin/env python3
"""Draws the path grid and fog pictures of the first episode's levels 1 to 5
with the shapes and the picture writer of content/maps/masks.py:

    python3 content/maps/masks_ep1a.py          # every level below
    python3 content/maps/masks_ep1a.py 4        # one level

Shapes are ellipses (centre x, centre y, half width, half height) and
rectangles (left, top, right, bottom) in map pixels, as in masks.py.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import masks  # noqa: E402  (content/maps/masks.py, beside this script)

LEVELS = {
    # The stream down the middle; its only crossing is the broken bridge at
    # y 400..460 (the bridge blocks its own cells until it is mended).
    1: {"ellipses": [], "rects": [(600, 0, 640, 400), (600, 460, 640, 768)]},
    # The lake down the middle: only the boats cross it, on the way from the
    # dock (550 400) to the landing (770 400) at y 380..420.
    2: {"ellipses": [], "rects": [(560, 0, 760, 380), (560, 420, 760, 768)]},
    # The pond in the south-east corner and the heap of rocks in the north.
    3: {"ellipses": [(900, 660, 100, 56), (560, 120, 110, 45)], "rects": []},
    # The frozen pond in the south-east corner.
    4: {"ellipses": [(850, 660, 130, 62)], "rects": []},
    # The pond in the south-west corner.
    5: {"ellipses": [(180, 640, 110, 54)], "rects": []},
}


if __name__ == "__main__":
    masks.run(LEVELS, HERE, sys.argv[1:])
