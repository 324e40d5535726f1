#!/usr/bin/env python3
"""Draws the path grid and fog pictures of the snowy levels 23 to 27 with
the shapes and the picture writer of content/maps/masks.py:

    python3 content/maps/masks_ep3a.py          # every level below
    python3 content/maps/masks_ep3a.py 23       # one level

Every level keeps the frozen pond of the snowy ground in the lower right;
the levels whose ground shows the heap of rocks in the north block it too.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import masks  # noqa: E402  (content/maps/masks.py, beside this script)

POND = (850, 660, 130, 62)
ROCKS = (560, 120, 110, 45)

LEVELS = {
    # The yeti's pass: open snow, only the pond.
    23: {"ellipses": [POND], "rects": []},
    # The mammoth meadow: the pond and the rocks.
    24: {"ellipses": [POND, ROCKS], "rects": []},
    # The dragon's hill: the pond and the rocks.
    25: {"ellipses": [POND, ROCKS], "rects": []},
    # The stormy village: the pond and the rocks.
    26: {"ellipses": [POND, ROCKS], "rects": []},
    # The dusky grove: the pond and the rocks.
    27: {"ellipses": [POND, ROCKS], "rects": []},
}


if __name__ == "__main__":
    masks.run(LEVELS, HERE, sys.argv[1:])
