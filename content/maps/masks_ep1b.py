#!/usr/bin/env python3
"""Draws the path grid and fog pictures of the meadow levels 6 to 10 with
the shapes and the picture writer of content/maps/masks.py:

    python3 content/maps/masks_ep1b.py          # every level below
    python3 content/maps/masks_ep1b.py 6        # one level

Every level keeps the pond of the meadow ground in the lower right.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import masks  # noqa: E402  (content/maps/masks.py, beside this script)

POND = (850, 660, 130, 62)
# The heap of rocks in the north of the rocky grounds (7 to 10).
ROCKS = (560, 120, 110, 45)
# The stream of level 6, crossed only at the ford (y 400..460), where the
# crocodile lies until it slides away.
STREAM = [(600, 0, 640, 400), (600, 460, 640, 768)]

LEVELS = {
    6: {"ellipses": [POND], "rects": STREAM},
    # The rock wall of level 7 with its one gap (y 330..430), the swamp.
    7: {"ellipses": [POND, ROCKS], "rects": [(560, 0, 600, 330), (560, 430, 600, 768)]},
    # The river of level 8 (x 600..690); its bridge (y 330..400) blocks the
    # crossing by its own obstacle rectangle until the shaman mends it.
    8: {"ellipses": [POND, ROCKS], "rects": [(600, 0, 690, 330), (600, 400, 690, 768)]},
    # The rock wall of level 9 with the gorge in its gap (y 330..430); the
    # gorge blocks the gap by its own obstacle rectangle until the rope.
    9: {"ellipses": [POND, ROCKS], "rects": [(560, 0, 600, 330), (560, 430, 600, 768)]},
    # The open harbour meadow of level 10: the bay (the pond) where the
    # cargo ship moors, and the rocks.
    10: {"ellipses": [POND, ROCKS], "rects": []},
}


if __name__ == "__main__":
    masks.run(LEVELS, HERE, sys.argv[1:])
