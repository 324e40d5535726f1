#!/usr/bin/env python3
"""Draws the path grid and fog pictures of the fire family's test levels
(100..106) with the shapes and the picture writer of content/maps/masks.py:

    python3 content/dataTest/maps/masks_fire.py          # every level below
    python3 content/dataTest/maps/masks_fire.py 104      # one level

Level 101 is a dark level: its fog is white all over, so the dark covers the
whole map until a light opens it.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "maps"))
import masks  # noqa: E402  (content/maps/masks.py)

POND = (850, 660, 130, 62)
LEVELS = {
    100: {"ellipses": [POND], "rects": []},
    101: {"ellipses": [POND], "rects": [], "dark": True},
    # A wall of rock down the middle with one gap at y 330..430.
    102: {"ellipses": [], "rects": [(600, 0, 640, 330), (600, 430, 640, 768)]},
    103: {"ellipses": [POND], "rects": []},
    # The bottom of the map, where the ship leaves, is no place to walk.
    104: {"ellipses": [], "rects": [(0, 640, 1030, 780)]},
    # The pond beyond the pier, where the cargo ship moors.
    105: {"ellipses": [POND], "rects": []},
    106: {"ellipses": [POND], "rects": []},
    107: {"ellipses": [POND], "rects": []},
}


if __name__ == "__main__":
    masks.run(LEVELS, HERE, sys.argv[1:])
