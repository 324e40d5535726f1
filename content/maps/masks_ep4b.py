#!/usr/bin/env python3
"""Draws the path grid and fog pictures of the east's levels 39 to 43 with
the shapes and the picture writer of content/maps/masks.py:

    python3 content/maps/masks_ep4b.py          # every level below
    python3 content/maps/masks_ep4b.py 40       # one level

The shapes follow the grounds of content/art/svg/levels_ep4b/valley.svg: the
lotus pond in the lower right, the terraced paddies in the north-east, the
river with its ford at y 400..460 and the heap of rocks in the north.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import masks  # noqa: E402  (content/maps/masks.py, beside this script)

POND = (850, 660, 130, 62)
ROCKS = (580, 130, 110, 45)
PADDIES = (740, 30, 1030, 250)
RIVER = [(596, 0, 646, 400), (596, 460, 646, 768)]
LEVELS = {
    39: {"ellipses": [POND], "rects": [PADDIES]},
    40: {"ellipses": [POND], "rects": list(RIVER)},
    41: {"ellipses": [POND], "rects": []},
    42: {"ellipses": [POND, ROCKS], "rects": list(RIVER) + [PADDIES]},
    43: {"ellipses": [POND, ROCKS], "rects": []},
}


if __name__ == "__main__":
    masks.run(LEVELS, HERE, sys.argv[1:])
