#!/usr/bin/env python3
"""Draws the path grids and fogs of the creatures' test levels (140..144)
with the shapes of content/maps/masks.py:

    python3 content/dataTest/maps/creatures_masks.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "maps"))
import masks  # noqa: E402

LEVELS = {
    140: {"ellipses": [], "rects": []},
    141: {"ellipses": [], "rects": []},
    # A river down the map at x 600..690; the bridge at y 330..400 is the
    # only crossing, blocked by its own obstacle rectangle while broken.
    142: {"ellipses": [], "rects": [(600, 0, 690, 330), (600, 400, 690, 768)]},
    143: {"ellipses": [], "rects": []},
    144: {"ellipses": [], "rects": []},
}

if __name__ == "__main__":
    masks.LEVELS.update(LEVELS)
    for level in LEVELS:
        masks.draw(level, os.path.join(HERE, str(level)))
