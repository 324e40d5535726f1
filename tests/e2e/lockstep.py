#!/usr/bin/env python3
"""Drives a game started with --lockstep=FOLDER (README: "Lock step").

The game passes only as many frames as FOLDER/go allows, each frame 25 ms
of game time, and records in FOLDER/taken each stop ("N gate") and every
input it got ("N up left 520 340"). So an input is sent while the game
stands at a chosen frame and the driver waits until the game has taken it:
the game gets it before the next frame, as a headless run gets a script
event, however slowly the machine runs. Real-time limits here only catch a
game that hangs; they decide nothing about the game.

  lockstep.py FOLDER PID advance N      let the game pass N more frames and
                                        wait until it stands there
  lockstep.py FOLDER PID input WINDOW EVENT...
                                        send one input event (script words:
                                        "click left X Y", "key SPACE",
                                        "text Alice", "move X Y") to the X
                                        window and wait until it is taken
  lockstep.py FOLDER PID focus WINDOW   give the window the keyboard focus and
                                        wait until the game has taken it
  lockstep.py FOLDER PID close WINDOW   the window manager's close request,
                                        taken, then the game runs free
  lockstep.py FOLDER PID free           no more stops
PID is the game's process (its end stops every wait with exit code 1).
"""
import math
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.realpath(__file__))
FRAME_MS = 25
# Script key names as xdotool names them, and their virtual-key codes.
KEYS = {"SPACE": ("space", 0x20), "ESCAPE": ("Escape", 0x1B), "ESC": ("Escape", 0x1B),
        "RETURN": ("Return", 0x0D), "ENTER": ("Return", 0x0D), "TAB": ("Tab", 0x09),
        "BACK": ("BackSpace", 0x08), "BACKSPACE": ("BackSpace", 0x08),
        "LEFT": ("Left", 0x25), "UP": ("Up", 0x26), "RIGHT": ("Right", 0x27),
        "DOWN": ("Down", 0x28), "DELETE": ("Delete", 0x2E), "HOME": ("Home", 0x24),
        "END": ("End", 0x23), "PAGEUP": ("Prior", 0x21), "PAGEDOWN": ("Next", 0x22)}
BUTTONS = {"LEFT": "1", "MIDDLE": "2", "RIGHT": "3"}
SC_CLOSE = 0xF060
TAKE_LIMIT = 60.0   # seconds for the game to take an input sent
GATE_LIMIT = 300.0  # seconds for the game to stand at a frame, plus FRAME_LIMIT a frame
FRAME_LIMIT = 0.5


class Stopped(Exception):
    pass


def script_frame(word):
    """The frame a script time ("<N>f" or "<N>ms") is due before: an event
    at N ms comes before the first frame that starts at N ms or later."""
    word = word.lower()
    if word.endswith("ms"):
        return math.ceil(int(word[:-2]) / FRAME_MS)
    if word.endswith("f"):
        return int(word[:-1])
    raise Stopped(f"not a script time: {word}")


def key_of(name):
    name = name.upper()
    if name in KEYS:
        return KEYS[name]
    if len(name) == 1 and name.isalnum():
        return name.lower(), ord(name)
    raise Stopped(f"a key the window tests do not send: {name}")


class Lockstep:
    def __init__(self, folder, pid):
        self.folder, self.pid = folder, int(pid)
        self.origin = None

    def alive(self):
        try:
            pid, _ = os.waitpid(self.pid, os.WNOHANG)
            return pid == 0
        except ChildProcessError:  # not our child: ask whether it is there
            try:
                os.kill(self.pid, 0)
                return True
            except OSError:
                return False

    def records(self):
        try:
            with open(os.path.join(self.folder, "taken"), encoding="ascii") as f:
                text = f.read()
        except FileNotFoundError:
            return []
        return [line.split() for line in text.split("\n")[:-1]]  # whole lines only

    def allowed(self):
        try:
            with open(os.path.join(self.folder, "go"), encoding="ascii") as f:
                return int(f.read().split()[0])
        except (FileNotFoundError, IndexError, ValueError):
            return 0

    def write_go(self, text):
        tmp = os.path.join(self.folder, "go.new")
        with open(tmp, "w", encoding="ascii") as f:
            f.write(text + "\n")
        os.replace(tmp, os.path.join(self.folder, "go"))

    def wait(self, what, limit, done):
        end = time.monotonic() + limit
        while True:
            found = done()
            if found:
                return found
            if not self.alive():
                raise Stopped(f"the game ended while waiting for {what}")
            if time.monotonic() > end:
                raise Stopped(f"not reached within {limit:.0f} s: {what}")
            time.sleep(0.01)

    def stand_at(self, frame):
        """Lets the game pass up to the frame and waits until it stands there."""
        now = self.allowed()
        if frame < now:
            raise Stopped(f"frame {frame} has passed (the game may pass {now})")
        self.write_go(str(frame))
        gate = [str(frame), "gate"]
        self.wait(f"the game standing after frame {frame}",
                  GATE_LIMIT + FRAME_LIMIT * (frame - now),
                  lambda: gate in self.records())

    def pointer(self, window):
        """The pointer in the window's client pixels."""
        if self.origin is None:
            out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                                 check=True, capture_output=True, text=True).stdout
            geo = dict(line.split("=", 1) for line in out.split())
            self.origin = int(geo["X"]), int(geo["Y"])
        out = subprocess.run(["xdotool", "getmouselocation", "--shell"],
                             check=True, capture_output=True, text=True).stdout
        loc = dict(line.split("=", 1) for line in out.split())
        return int(loc["X"]) - self.origin[0], int(loc["Y"]) - self.origin[1]

    def send(self, window, words, text=None):
        """Sends one script input event as X input (TEXT: the text, else the
        words after the name); waits until it is taken."""
        name, args = words[0].upper(), words[1:]
        want = []
        commands = []
        if name in ("CLICK", "DBLCLICK", "DOWN", "UP", "MOVE"):
            x, y = int(args[-2]), int(args[-1])
            if self.pointer(window) != (x, y):
                want.append(["move", str(x), str(y)])
            commands.append(["mousemove", "--window", window, str(x), str(y)])
            if name != "MOVE":
                button = args[0].lower()
                number = BUTTONS[button.upper()]
                if name == "DOWN":
                    commands.append(["mousedown", number])
                    want.append(["down", button, str(x), str(y)])
                elif name == "UP":
                    commands.append(["mouseup", number])
                    want.append(["up", button, str(x), str(y)])
                else:
                    commands.append(["click", *(["--repeat", "2"] if name == "DBLCLICK" else []),
                                     number])
                    want += [["down", button, str(x), str(y)], ["up", button, str(x), str(y)]]
                    if name == "DBLCLICK":
                        want += [["dblclk", button, str(x), str(y)], ["up", button, str(x), str(y)]]
        elif name in ("KEY", "KEYDOWN", "KEYUP"):
            xname, vk = key_of(args[0])
            commands.append([name.lower(), xname])
            if name != "KEYUP":
                want.append(["keydown", str(vk)])
            if name != "KEYDOWN":
                want.append(["keyup", str(vk)])
        elif name == "TEXT":
            text = " ".join(args) if text is None else text
            commands.append(["type", "--delay", "20", text])
            units = text.encode("utf-16-le")
            want += [["char", str(units[i] | units[i + 1] << 8)] for i in range(0, len(units), 2)]
        else:
            raise Stopped(f"an input the window tests do not send: {' '.join(words)}")
        self.deliver(commands, want, " ".join(words))

    def deliver(self, commands, want, what):
        before = len(self.records())
        for command in commands:
            subprocess.run(["xdotool", *command], check=True)

        def taken():
            got = [r[1:] for r in self.records()[before:]]
            i = 0
            for record in got:
                if i < len(want) and record == want[i]:
                    i += 1
            return i == len(want)
        self.wait(f"the game taking \"{what}\"", TAKE_LIMIT, taken)

    def focus(self, window):
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True,
                       stderr=subprocess.DEVNULL)
        self.wait("the game taking the focus", TAKE_LIMIT,
                  lambda: ["activate", "1"] in [r[1:] for r in self.records()])

    def close(self, window):
        before = len(self.records())
        subprocess.run([sys.executable, os.path.join(HERE, "x_close.py"), window], check=True)
        self.wait("the game taking the close request", TAKE_LIMIT,
                  lambda: ["syscommand", str(SC_CLOSE)] in
                  [r[1:] for r in self.records()[before:]])
        self.write_go("free")


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    steps = Lockstep(argv[1], argv[2])
    command = argv[3]
    try:
        if command == "advance" and len(argv) == 5:
            steps.stand_at(steps.allowed() + int(argv[4]))
        elif command == "input" and len(argv) >= 6:
            steps.send(argv[4], argv[5:])
        elif command == "focus" and len(argv) == 5:
            steps.focus(argv[4])
        elif command == "close" and len(argv) == 5:
            steps.close(argv[4])
        elif command == "free" and len(argv) == 4:
            steps.write_go("free")
        else:
            sys.exit(__doc__)
    except Stopped as stop:
        print(f"lockstep: {stop}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
