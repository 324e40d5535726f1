#!/usr/bin/env python3
"""Draws the path grid and fog pictures of the desert levels 17 to 21 with
the shapes and the picture writer of content/maps/masks.py:

    python3 content/maps/masks_ep2b.py          # every level below
    python3 content/maps/masks_ep2b.py 17       # one level
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import masks  # noqa: E402  (content/maps/masks.py, beside this script)

LEVELS = {
    # The red ridge from north to south with its pass at y 330..430 (the
    # gate stands in it), and the pool in the south-east.
    17: {"ellipses": [(850, 660, 110, 52)], "rects": [(600, 0, 640, 330), (600, 430, 640, 768)]},
    # The oasis pool, south of the track.
    18: {"ellipses": [(700, 560, 110, 52)], "rects": []},
    # The river across the south; nobody crosses it (the dam is mended from
    # its north bank).
    19: {"ellipses": [], "rects": [(0, 590, 1030, 635)]},
    # The river from north to south, crossed by the bridge at y 330..400
    # (its patch blocks the way until it is mended); the pool in the
    # south-west.
    20: {"ellipses": [(170, 620, 110, 52)], "rects": [(600, 0, 690, 330), (600, 400, 690, 768)]},
    # Open sand: the landing field and the plant's slip stay walkable.
    21: {"ellipses": [], "rects": []},
}


if __name__ == "__main__":
    masks.run(LEVELS, HERE, sys.argv[1:])
