#!/usr/bin/env python3
"""Draws the path grid and fog pictures of the desert levels 12 to 16 with
the shapes and the picture writer of content/maps/masks.py:

    python3 content/maps/masks_ep2a.py          # every level below
    python3 content/maps/masks_ep2a.py 12       # one level

Every level keeps the oasis pool of the desert ground in the lower right.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import masks  # noqa: E402  (content/maps/masks.py, beside this script)

POND = (850, 660, 130, 62)


def channel(x, gap_top, gap_bottom):
    """A channel of the oasis (96 px wide at x) with its bridge gap."""
    return [(x - 45, 0, x + 45, gap_top), (x - 45, gap_bottom, x + 45, 768)]


LEVELS = {
    # Two channels, the west bridge at y 330..400, the east one at 430..500.
    12: {"ellipses": [POND], "rects": channel(420, 330, 400) + channel(720, 430, 500)},
    # The open dunes around the plant; only the pool is water.
    13: {"ellipses": [POND], "rects": []},
    # One channel down the pasture, its bridge at y 330..400.
    14: {"ellipses": [POND], "rects": channel(600, 330, 400)},
    # Two channels, the west bridge at y 330..400, the east one at 430..500.
    15: {"ellipses": [POND], "rects": channel(400, 330, 400) + channel(720, 430, 500)},
    # Two ridges of rock (72 px wide) with gaps at y 335..430: the door's in
    # the west, the gate's in the east; the heap of rocks in the north is
    # drawn by this level's ground too.
    16: {"ellipses": [POND, (560, 120, 110, 45)], "rects": [(384, 0, 456, 335), (384, 430, 456, 768),
                                       (724, 0, 796, 335), (724, 430, 796, 768)]},
}


if __name__ == "__main__":
    masks.run(LEVELS, HERE, sys.argv[1:])
