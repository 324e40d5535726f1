#!/usr/bin/env python3
"""The sound a headless run writes with --audio-wav.

Runs the built game headless from fresh copies of its folder:
- the menus: a new player's name is typed, the main menu's music plays and
  "Play" is clicked; the same run without the click is the music alone. The
  file must hold 16-bit stereo at 44,100 Hz for the whole run, non-silent
  music, and the click: the two runs part right after the click and the
  frames after it carry more energy than the music alone;
- level 1 won with clicks on its trees (the workers chop, the wood comes
  home, the win sounds): the mix never reaches full scale, in its busiest
  second or anywhere else.

    audio_wav_test.py WAYSTONE GAMEDIR

With AUDIO_WAV_KEEP=PREFIX the WAV files are kept as PREFIX-<run>.wav.
"""

import array
import math
import os
import shutil
import subprocess
import sys
import tempfile
import wave

FRAME_MS = 25
RATE = 44100
FULL_SCALE = 32767

MENU_SCRIPT = """\
1000ms  click left 512 384
2000ms  key ESCAPE
3000ms  click left 512 384
4000ms  key ESCAPE
11000ms  text Alice
11500ms  key RETURN
13000ms move 802 258
{click}
16000ms move 700 700
"""
CLICK_MS = 15000
MENU_END_MS = 16025  # a frame after the last event
# The sound opens with the application loading, after the start-up logo
# (passed by the first click, its fade-out included).
SOUND_OPENS_MS = 3000
CLICK = "15000ms click left 802 258"
NO_CLICK = "15000ms move 802 258"

LEVEL_TEST_INI = "[main]\nGame_No_Menu=1\nGame_Test_Level=1\n"
LEVEL_SCRIPT = """\
20f   key SPACE
40f   click left 520 340
60f   click left 690 520
900f  move 100 100
"""

failures = []


def check(what, condition):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


def run(waystone, game, script, test_ini, name):
    """Plays the script in a fresh copy of the game folder; the WAV's
    samples (interleaved left, right) and its format."""
    work = tempfile.mkdtemp(prefix="audio-wav-" + name + ".")
    try:
        shutil.copytree(game, os.path.join(work, "game"))
        home = os.path.join(work, "home")
        os.makedirs(home)
        gdir = os.path.join(work, "game")
        ini = "\ufeff[main]\n" if test_ini is None else "\ufeff" + test_ini
        with open(os.path.join(gdir, "data", "test.ini"), "w", encoding="utf-8") as f:
            f.write(ini)
        with open(os.path.join(work, "input.script"), "w") as f:
            f.write(script)
        wav_path = os.path.join(work, "out.wav")
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home, XDG_RUNTIME_DIR=home)
        proc = subprocess.run(
            [waystone, "--backend=headless", "--seed=1",
             "--script=" + os.path.join(work, "input.script"),
             "--audio-wav=" + wav_path],
            cwd=gdir, env=env, capture_output=True, timeout=300)
        if proc.returncode != 0:
            check("%s: the run exits 0 (got %d: %s)" %
                  (name, proc.returncode, proc.stderr.decode(errors="replace")), False)
            return None, None
        try:
            with wave.open(wav_path, "rb") as w:
                fmt = (w.getnchannels(), w.getframerate(), w.getsampwidth())
                data = w.readframes(w.getnframes())
        except (OSError, EOFError, wave.Error) as e:
            check("%s: the WAV file can be read (%s)" % (name, e), False)
            return None, None
        if os.environ.get("AUDIO_WAV_KEEP"):
            shutil.copy(wav_path, os.environ["AUDIO_WAV_KEEP"] + "-" + name + ".wav")
        samples = array.array("h")
        samples.frombytes(data[: len(data) // 2 * 2])
        if sys.byteorder != "little":
            samples.byteswap()
        return samples, fmt
    finally:
        shutil.rmtree(work, ignore_errors=True)


def frame_of(ms):
    return ms * RATE // 1000


def energy(samples, first, last):
    """Mean square of the samples of frames first..last-1."""
    part = samples[2 * first: 2 * last]
    return sum(v * v for v in part) / max(1, len(part))


def peak(samples):
    return max((abs(v) for v in samples), default=0)


def db(value):
    return 20.0 * math.log10(max(value, 1) / 32768.0)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    waystone = os.path.realpath(sys.argv[1])
    game = os.path.realpath(sys.argv[2])

    # --- the menus: music and the click of "Play" ---
    clicked, fmt = run(waystone, game, MENU_SCRIPT.format(click=CLICK), None, "menu-click")
    alone, _ = run(waystone, game, MENU_SCRIPT.format(click=NO_CLICK), None, "menu-music")
    if clicked is not None and alone is not None:
        check("16-bit stereo at 44,100 Hz (got %s)" % (fmt,), fmt == (2, RATE, 2))
        frames = len(clicked) // 2
        # The file starts when the game opens its sound, a moment into the
        # run, and goes on to its end.
        check("the file covers the run (%d frames)" % frames,
              frame_of(MENU_END_MS - SOUND_OPENS_MS) <= frames <= frame_of(MENU_END_MS + 500))
        check("both runs write as much", len(clicked) == len(alone))
        # The same run until the click: where they part is the click, at most
        # the start of the sound before its time on the run's clock.
        part = next((i // 2 for i, (a, b) in enumerate(zip(clicked, alone)) if a != b), None)
        check("the click changes the sound", part is not None)
        if part is not None:
            check("the runs part at the click (%.3f s into the file)" % (part / RATE),
                  frame_of(CLICK_MS - SOUND_OPENS_MS) <= part <= frame_of(CLICK_MS))
            # The music of the main menu, before the click.
            music = energy(alone, part - frame_of(1500), part - frame_of(100))
            music_rms = math.sqrt(music)
            print("music alone: rms %.0f (%.1f dBFS)" % (music_rms, db(music_rms)))
            check("the menu music is not silent (rms %.0f)" % music_rms, music_rms > 100)
            window = (part, part + frame_of(150))
            with_click = energy(clicked, *window)
            without = energy(alone, *window)
            diff = array.array("h", (max(-32768, min(32767, a - b)) for a, b in
                                     zip(clicked[2 * window[0]: 2 * window[1]],
                                         alone[2 * window[0]: 2 * window[1]])))
            click_rms = math.sqrt(energy(diff, 0, len(diff) // 2))
            print("after the click: rms %.0f with it, %.0f without; the click alone %.0f"
                  % (math.sqrt(with_click), math.sqrt(without), click_rms))
            check("the click is heard (rms %.0f against the music's %.0f)"
                  % (click_rms, music_rms), click_rms > 0.25 * music_rms and click_rms > 200)
            # The click adds to the music whatever the music does there (a
            # loud bar of the loop may fall into the window).
            check("the frames after the click carry more energy than the music alone",
                  with_click > without)

    # --- a level: its busiest second stays below full scale ---
    level, _ = run(waystone, game, LEVEL_SCRIPT, LEVEL_TEST_INI, "level1")
    if level is not None:
        frames = len(level) // 2
        check("the level run wrote its sound (%d frames)" % frames, frames >= frame_of(20000))
        best, best_start = -1.0, 0
        for start in range(0, max(1, frames - RATE), RATE // 4):
            e = energy(level, start, min(frames, start + RATE))
            if e > best:
                best, best_start = e, start
        busiest = level[2 * best_start: 2 * (best_start + RATE)]
        print("busiest second at %.2f s: rms %.0f, peak %d (%.2f dBFS); whole run peak %d"
              % (best_start / RATE, math.sqrt(max(best, 0)), peak(busiest),
                 db(peak(busiest)), peak(level)))
        check("the level is not silent", best > 100 * 100)
        check("the busiest second stays below full scale (peak %d)" % peak(busiest),
              peak(busiest) < FULL_SCALE)
        check("no frame of the level reaches full scale (peak %d)" % peak(level),
              peak(level) < FULL_SCALE)

    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
