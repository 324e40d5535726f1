#!/usr/bin/env python3
"""Draws the path grid and fog pictures of the finale's test levels
(200..202) with the shapes and the picture writer of content/maps/masks.py:

    python3 content/dataTest/maps/masks_finale.py          # every level below
    python3 content/dataTest/maps/masks_finale.py 201      # one level

The three levels stand on the first meadow: only its pond blocks the way,
and no fog covers them.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "maps"))
import masks  # noqa: E402  (content/maps/masks.py)

POND = (850, 660, 130, 62)
LEVELS = {
    200: {"ellipses": [POND], "rects": []},  # the chained dragon
    201: {"ellipses": [POND], "rects": []},  # the evil shaman and the end scene
    202: {"ellipses": [POND], "rects": []},  # the dragon battle
}


if __name__ == "__main__":
    masks.run(LEVELS, HERE, sys.argv[1:])
