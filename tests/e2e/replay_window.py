#!/usr/bin/env python3
"""Plays a headless input script into a real window as X input.

  replay_window.py refs SCRIPT OUT PREFIX
      writes OUT: SCRIPT with a "screenshot PREFIX<n>.png" before its n-th
      input event, at the same time, so that a headless run of OUT keeps the
      screen each input met.
  replay_window.py play WINDOW SCRIPT PREFIX [LIMIT]
      sends the input events of SCRIPT to the X window WINDOW with xdotool.
      The window's game runs on real time, not on the headless clock: an
      event is sent no sooner after the one before it than the script has
      it (a frame is 25 ms), so in the game no input comes sooner after the
      one before than in the headless run (a pile clicked before it has
      grown; the game clock stands still in both while a menu is open, so
      only the time between inputs can be kept, not the time since the
      first); and it waits until the window shows what the headless run
      showed just before it (PREFIX<n>.png): the whole screen for a key or
      text;
      for a click at a point that still looked as at the first input, the
      same look there or on the whole screen (no window over the scene that
      was not there); else (something came or went at the point, a pile
      grown, a window opened) a look there nearer to that screen than to the
      first one: the window may be ahead of the headless run, never behind.
      A point clicked in that way must have been seen nearer to the first
      screen again (the pile taken, the window closed) before another event
      there counts; every look at the window watches for that.
      A screen not reached within LIMIT seconds (60) ends the run with a
      message and exit code 1. The script's "close" ends the replay (the
      caller closes the window).
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from png_pixel import read_png  # noqa: E402

INPUT = {"KEY", "KEYDOWN", "KEYUP", "TEXT", "CHAR", "MOVE", "CLICK", "DBLCLICK", "DOWN", "UP"}
KEYS = {"SPACE": "space", "ESCAPE": "Escape", "ESC": "Escape", "RETURN": "Return",
        "ENTER": "Return", "TAB": "Tab", "BACK": "BackSpace", "BACKSPACE": "BackSpace",
        "LEFT": "Left", "RIGHT": "Right", "UP": "Up", "DOWN": "Down", "DELETE": "Delete",
        "HOME": "Home", "END": "End", "PAGEUP": "Prior", "PAGEDOWN": "Next"}
BUTTONS = {"LEFT": "1", "MIDDLE": "2", "RIGHT": "3"}
BOX = 20      # half size of the box around a click point
STEP = 8      # grid of the whole-screen comparison
NEAR = 48     # largest channel difference of a pixel that matches
BOX_SHARE = 0.75
SCREEN_SHARE = 0.80
# Two headless screens are drawn alike: a box that kept its look differs by
# a few steps at most, on nearly every pixel.
SAME = 8
UNCHANGED = 0.90
NEARER = 0.8  # the distance to one look at most this share of that to the other
FRAME_MS = 25  # a frame of the headless run (its --frame-ms)


def events(path):
    """(line, words) of each event line of a script, comments dropped."""
    out = []
    with open(path, encoding="utf-8") as f:
        for raw in f:
            words = raw.split()
            if not words or words[0].startswith("#"):
                continue
            if words[1].upper() != "TEXT":
                for i, w in enumerate(words):
                    if w.startswith("#"):
                        words = words[:i]
                        break
            out.append((raw.rstrip("\n"), words))
    return out


def write_refs(script, out, prefix):
    n = 0
    with open(out, "w", encoding="utf-8") as f:
        for raw, words in events(script):
            if words[1].upper() in INPUT:
                f.write(f"{words[0]} screenshot {prefix}{n}.png\n")
                n += 1
            f.write(raw + "\n")


def share(a, b, points, near=NEAR):
    """The share of the points where the two pictures nearly agree."""
    same = total = 0
    for x, y in points:
        pa, pb = a[y][x * 3:x * 3 + 3], b[y][x * 3:x * 3 + 3]
        if len(pa) == 3 and len(pb) == 3:
            total += 1
            if max(abs(pa[0] - pb[0]), abs(pa[1] - pb[1]), abs(pa[2] - pb[2])) <= near:
                same += 1
    return same / total if total else 0.0


def distance(a, b, points):
    """The mean difference of the two pictures over the points."""
    total = 0
    for x, y in points:
        total += sum(abs(p - q) for p, q in zip(a[y][x * 3:x * 3 + 3], b[y][x * 3:x * 3 + 3]))
    return total / max(1, len(points))


def nearer(got, one, other, points):
    """How far the picture is from being nearer to one look than to the
    other (0 or more: it is)."""
    return NEARER * distance(got, other, points) - distance(got, one, points)


def script_ms(word):
    """The time of a script line ("<N>f" or "<N>ms") in milliseconds."""
    word = word.lower()
    if word.endswith("ms"):
        return int(word[:-2])
    if word.endswith("f"):
        return int(word[:-1]) * FRAME_MS
    sys.exit(f"replay: not a script time: {word}")


def xdo(*args):
    subprocess.run(["xdotool", *args], check=True)


def read_ref(path):
    _, _, channels, rows = read_png(path)
    if channels == 3:
        return [bytes(r) for r in rows]
    return [bytes(b for i, b in enumerate(r) if i % 4 != 3) for r in rows]


def play(window, script, prefix, limit):
    shot = prefix + "window.xwd"
    n = 0
    first = None
    # Points clicked on something that came there: [their box, the look
    # clicked, seen gone since].
    watched = {}
    # The real time the last event was sent and its script time.
    last = None
    for raw, words in events(script):
        name = words[1].upper()
        if name == "CLOSE":
            break
        if name == "SCREENSHOT" or name not in INPUT:
            if name != "SCREENSHOT":
                print(f"replay: skipped, not input: {raw}")
            continue
        ref = read_ref(f"{prefix}{n}.png")
        first = first or ref
        height, width = len(ref), len(ref[0]) // 3
        screen = [(i, j) for j in range(0, height, STEP) for i in range(0, width, STEP)]
        n += 1
        args = words[2:]
        if name in ("CLICK", "DBLCLICK", "DOWN", "UP", "MOVE"):
            x, y = int(args[-2]), int(args[-1])
            points = [(i, j) for j in range(max(0, y - BOX), min(height, y + BOX + 1))
                      for i in range(max(0, x - BOX), min(width, x + BOX + 1))]
            kept, need = share(ref, first, points, SAME) >= UNCHANGED, BOX_SHARE
        else:
            points, x, y = screen, None, None
            kept, need = True, SCREEN_SHARE
        due = script_ms(words[0])
        floor = last[0] + max(0, due - last[1]) / 1000.0 if last else 0.0
        end, best = max(time.monotonic(), floor) + limit, -1.0
        while True:
            with open(shot, "wb") as f:
                subprocess.run(["xwd", "-silent", "-id", window], stdout=f,
                               stderr=subprocess.DEVNULL)
            try:
                got = read_png(shot)[3]
            except SystemExit:  # no window picture this time
                got = None
            gone = True
            if got is not None:
                for entry in watched.values():
                    box, look, _ = entry
                    if nearer(got, first, look, box) >= 0:
                        entry[2] = True
                if kept:
                    best = max(best, share(got, ref, points) - need,
                               share(got, ref, screen) - SCREEN_SHARE)
                else:
                    gone = watched.get((x, y), [None, None, True])[2]
                    if gone:
                        best = max(best, nearer(got, ref, first, points))
                if best >= 0 and time.monotonic() >= floor:
                    break
            if time.monotonic() > end:
                print(f"replay: the window never showed what \"{raw.strip()}\" met "
                      f"({'the same look' if kept else 'a look nearer to it than the first'}"
                      f"{'' if gone else ', after the point looked as at first again'}; "
                      f"best margin {best:.2f} within {limit} s)")
                return 1
            time.sleep(0.2)
        if name in ("CLICK", "DBLCLICK") and not kept:
            watched[(x, y)] = [points, ref, False]
        if name in ("CLICK", "DBLCLICK"):
            button = BUTTONS[args[0].upper()]
            xdo("mousemove", "--window", window, str(x), str(y))
            xdo("click", *(["--repeat", "2"] if name == "DBLCLICK" else []), button)
        elif name in ("DOWN", "UP"):
            xdo("mousemove", "--window", window, str(x), str(y))
            xdo("mousedown" if name == "DOWN" else "mouseup", BUTTONS[args[0].upper()])
        elif name == "MOVE":
            xdo("mousemove", "--window", window, str(x), str(y))
        elif name in ("KEY", "KEYDOWN", "KEYUP"):
            key = KEYS.get(args[0].upper(), args[0].lower())
            xdo({"KEY": "key", "KEYDOWN": "keydown", "KEYUP": "keyup"}[name], key)
        else:
            text = raw.split(None, 2)[2] if len(raw.split(None, 2)) > 2 else ""
            xdo("type", "--delay", "20", text)
        last = (time.monotonic(), due)
    return 0


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "refs":
        write_refs(sys.argv[2], sys.argv[3], sys.argv[4])
        return 0
    if len(sys.argv) in (5, 6) and sys.argv[1] == "play":
        limit = float(sys.argv[5]) if len(sys.argv) == 6 else 60.0
        return play(sys.argv[2], sys.argv[3], sys.argv[4], limit)
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
