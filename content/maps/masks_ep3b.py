#!/usr/bin/env python3
"""Draws the path grid and fog pictures of the snow levels 28 to 32 with the
shapes and the picture writer of content/maps/masks.py:

    python3 content/maps/masks_ep3b.py          # every level below
    python3 content/maps/masks_ep3b.py 28       # one level

Level 30 is a dark level: its fog is white all over, so the dark covers the
whole map until a light opens it.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import masks  # noqa: E402  (content/maps/masks.py, beside this script)

POND = (850, 660, 130, 62)
ROCKS = (560, 120, 110, 45)
# The frozen creek down the middle, crossed by the ford at y 400..460.
CREEK = [(600, 0, 640, 400), (600, 460, 640, 768)]
LEVELS = {
    28: {"ellipses": [POND, ROCKS], "rects": CREEK},
    # The creek of level 28 with a second gap at y 235..285 under the broken
    # footbridge, closed by the bridge's own obstacle until it is mended.
    29: {"ellipses": [POND, ROCKS],
         "rects": [(600, 0, 640, 235), (600, 285, 640, 400), (600, 460, 640, 768),
                   # The gorge in the east, crossed only by the rails at
                   # y 435..475 (the cart takes the workers over).
                   (860, 0, 930, 435), (860, 475, 930, 768)]},
    30: {"ellipses": [POND], "rects": [], "dark": True},
    31: {"ellipses": [POND], "rects": []},
    # The creek again, with the footbridge gap at y 235..285 as on level 29.
    32: {"ellipses": [POND],
         "rects": [(600, 0, 640, 235), (600, 285, 640, 400), (600, 460, 640, 768)]},
}


if __name__ == "__main__":
    masks.run(LEVELS, HERE, sys.argv[1:])
