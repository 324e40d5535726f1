#!/usr/bin/env python3
"""Plays a headless input script into a real window as X input.

  replay_window.py refs SCRIPT OUT PREFIX [TAKEN]
      writes OUT: SCRIPT with a "screenshot PREFIX<n>.png" before its n-th
      input event and before its "close", at the same time, so that a
      headless run of OUT keeps the screen each of them met; a mouse event
      away from the pointer gets a move there first, as the real pointer
      makes one, and the moves the window's game got before its first frame
      (TAKEN, the "taken" file of its lock step) come first. A headless run
      of OUT gets the input the window gets.
  replay_window.py play WINDOW SCRIPT PREFIX FOLDER PID [LIMIT]
      sends the input events of SCRIPT to the X window WINDOW of the game
      PID, which runs in lock step through FOLDER (lockstep.py), beside the
      headless run of the refs script, which writes PREFIX"done" when it
      ends (each screen is waited for until it is written whole): the game
      stands at the frame each event is due before, as in the headless run,
      the window must show there what the headless run showed
      (PREFIX<n>.png: nearly the same on the whole screen, and round the
      point of a mouse event), and the event is sent with xdotool and waits
      until the game has taken it. So the game in the window gets the same
      input at the same frames as the headless one, however busy the
      machine. The replay stops with the game standing where the script's
      "close" is due, after the window showed the headless screen there
      (the caller checks it and closes the window). A screen that is not
      shown within LIMIT seconds (60), or a game that hangs, ends the
      replay with a message and exit code 1.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from lockstep import Lockstep, Stopped, script_frame  # noqa: E402
from png_pixel import read_png  # noqa: E402

INPUT = {"KEY", "KEYDOWN", "KEYUP", "TEXT", "CHAR", "MOVE", "CLICK", "DBLCLICK", "DOWN", "UP"}
BOX = 20      # half size of the box around a click point
STEP = 8      # grid of the whole-screen comparison
NEAR = 48     # largest channel difference of a pixel that matches
BOX_SHARE = 0.75
SCREEN_SHARE = 0.80
REF_LIMIT = 1200.0  # seconds for the headless run to write a screen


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


def write_refs(script, out, prefix, taken=None):
    """A real pointer moves to the point it presses: a mouse event away from
    the pointer gets a "move" there first, at the same time, as the window
    gets one. The moves the window got while standing before its first frame
    (the pointer where the window opened) come first."""
    pointer = None
    n = 0
    with open(out, "w", encoding="utf-8") as f:
        if taken:
            with open(taken, encoding="ascii") as t:
                for record in (line.split() for line in t):
                    if record[:2] == ["0", "move"]:
                        f.write(f"0f move {record[2]} {record[3]}\n")
                        pointer = (record[2], record[3])
        for raw, words in events(script):
            name = words[1].upper()
            if name in INPUT or name == "CLOSE":
                f.write(f"{words[0]} screenshot {prefix}{n}.png\n")
                n += 1
            if name in ("CLICK", "DBLCLICK", "DOWN", "UP", "MOVE"):
                if name != "MOVE" and pointer != (words[-2], words[-1]):
                    f.write(f"{words[0]} move {words[-2]} {words[-1]}\n")
                pointer = (words[-2], words[-1])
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


def read_ref(path):
    _, _, channels, rows = read_png(path)
    if channels == 3:
        return [bytes(r) for r in rows]
    return [bytes(b for i, b in enumerate(r) if i % 4 != 3) for r in rows]


def wait_ref(prefix, n):
    """The headless screen n once its run, which may still go on beside the
    window's game, has written it whole."""
    path, done = f"{prefix}{n}.png", prefix + "done"
    end = time.monotonic() + REF_LIMIT
    while True:
        if os.path.exists(path):
            try:
                return read_ref(path)
            except (Exception, SystemExit):  # still being written
                pass
        elif os.path.exists(done):
            raise Stopped(f"the headless run ended without writing {path}")
        if time.monotonic() > end:
            raise Stopped(f"the headless run wrote no {path} within {REF_LIMIT:.0f} s")
        time.sleep(0.2)


def play(window, script, prefix, steps, limit):
    shot = prefix + "window.xwd"
    n = frame = 0
    least = {"screen": 1.0, "box": 1.0}
    for raw, words in events(script):
        name = words[1].upper()
        if name == "SCREENSHOT":
            continue
        if name not in INPUT and name != "CLOSE":
            print(f"replay: skipped, not input: {raw}")
            continue
        frame = max(frame, script_frame(words[0]))
        steps.stand_at(frame)
        ref = wait_ref(prefix, n)
        n += 1
        height, width = len(ref), len(ref[0]) // 3
        screen = [(i, j) for j in range(0, height, STEP) for i in range(0, width, STEP)]
        box = []
        if name in ("CLICK", "DBLCLICK", "DOWN", "UP", "MOVE"):
            x, y = int(words[-2]), int(words[-1])
            box = [(i, j) for j in range(max(0, y - BOX), min(height, y + BOX + 1))
                   for i in range(max(0, x - BOX), min(width, x + BOX + 1))]
        # The game stands still: only the picture may reach the X server late.
        end, seen = time.monotonic() + limit, (0.0, 0.0)
        while True:
            with open(shot, "wb") as f:
                subprocess.run(["xwd", "-silent", "-id", window], stdout=f,
                               stderr=subprocess.DEVNULL)
            try:
                got = read_png(shot)[3]
            except SystemExit:  # no window picture this time
                got = None
            if got is not None:
                seen = (share(got, ref, screen), share(got, ref, box) if box else 1.0)
                if seen[0] >= SCREEN_SHARE and seen[1] >= BOX_SHARE:
                    break
            if time.monotonic() > end:
                print(f"replay: at frame {frame} the window never showed what \"{raw.strip()}\" "
                      f"met in the headless run (the same on {seen[0]:.2f} of the screen, "
                      f"{seen[1]:.2f} round the point, within {limit:.0f} s)")
                return 1
            time.sleep(0.2)
        least["screen"] = min(least["screen"], seen[0])
        least["box"] = min(least["box"], seen[1])
        if name == "CLOSE":
            break
        steps.send(window, words[1:], raw.split(None, 2)[2] if name == "TEXT" else None)
    print(f"replay: {n} screens met as headless, the least alike "
          f"{least['screen']:.2f} of the screen and {least['box']:.2f} round a point")
    return 0


def main():
    if len(sys.argv) in (5, 6) and sys.argv[1] == "refs":
        write_refs(*sys.argv[2:])
        return 0
    if len(sys.argv) in (7, 8) and sys.argv[1] == "play":
        limit = float(sys.argv[7]) if len(sys.argv) == 8 else 60.0
        try:
            return play(sys.argv[2], sys.argv[3], sys.argv[4], Lockstep(sys.argv[5], sys.argv[6]),
                        limit)
        except Stopped as stop:
            print(f"replay: {stop}")
            return 1
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
