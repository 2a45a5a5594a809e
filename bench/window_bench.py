#!/usr/bin/env python3
"""The desktop window's figures, measured on a real X server of its own.

Runs the game (the release binary given as the first argument) under an
Xvfb started for the purpose, on a save in a temporary folder that has
already named its band, so that every run opens on the main screen:

- start to the first frame: from launching the program to the frame it has
  sent to the X server, as its --verbose line tells on the steady clock
  (the median of a few launches);
- idle CPU: the share of one core the whole process (every thread) used,
  from /proc/PID/stat, on the main screen before the first offer comes
  (30 s after start the first offer, a quiz, opens its window) and over the
  whole minute;
- peak memory: VmHWM after that minute.

Prints one table, each figure beside its goal. The machine may be shared:
the figures move from run to run.
"""

import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

LAUNCHES = 5  # for the start figure
SETTLE = 3.0  # seconds after the first frame before the CPU is counted
BEFORE_OFFER = 28.0  # the first offer opens at 30 s
MINUTE = 60.0
GOALS = {"cpu": 0.10, "memory": 60.0, "start": 200.0}  # share of a core, MB, ms

# What a first start asks (the band's name), answered once in the save.
NAMED = "start\nadvance 1\npress /Canvas/BandNamePanel/Panel/Confirm\nadvance 2\nquit\n"
FIRST_FRAME = re.compile(r"first frame shown .*\(steady clock ([0-9.]+) s\)")


def start_x_server():
    """An Xvfb with nothing else on it, and its display once it accepts clients."""
    ready_read, ready_write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(ready_write), "-screen", "0", "720x1280x24", "-nolisten", "tcp"],
        pass_fds=(ready_write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(ready_write)
    with os.fdopen(ready_read) as ready:
        number = ready.readline().strip()
    if not number:
        server.wait()
        sys.exit("window-bench: Xvfb would not start")
    return server, ":" + number


class Game:
    """One run of the window, on `save`, until stopped."""

    def __init__(self, encore, save, env):
        self.launched = time.monotonic()
        self.process = subprocess.Popen([encore, "--verbose", "--save", save], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.first_frame = None  # steady clock seconds
        # A game that shows nothing within half a minute is stopped.
        watchdog = threading.Timer(30, self.process.kill)
        watchdog.start()
        for line in self.process.stderr:
            found = FIRST_FRAME.search(line)
            if found:
                self.first_frame = float(found.group(1))
                break
        watchdog.cancel()
        if self.first_frame is None:
            self.process.wait()
            sys.exit(f"window-bench: the game showed no frame (exit status {self.process.returncode})")
        # Keep reading what it says, so that it never waits on a full pipe.
        self.drain = subprocess.Popen(["cat"], stdin=self.process.stderr, stdout=subprocess.DEVNULL)

    def start_ms(self):
        return (self.first_frame - self.launched) * 1000

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as stat:
            # The fields after the command's name, which is in parentheses.
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def peak_mb(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
        return 0.0

    def stop(self):
        # As a terminal's kill would: the game quits through its own steps.
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=30)
        self.drain.wait(timeout=30)


def wait_until(moment):
    time.sleep(max(0.0, moment - time.monotonic()))


def main():
    encore = os.path.abspath(sys.argv[1])
    folder = tempfile.mkdtemp(prefix="encore-window-bench-")
    server = None
    try:
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "ENCORE_VERBOSE", "ENCORE_SCREENSHOT", "ENCORE_SCREENSHOT_AFTER",
                     "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION"):
            env.pop(name, None)
        server, display = start_x_server()
        # No sound card is needed, and none of the player's files is touched.
        env.update(DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                   XDG_DATA_HOME=os.path.join(folder, "data"), HOME=folder)
        named = os.path.join(folder, "named.db")
        subprocess.run([encore, "headless", "--save", named], input=NAMED, text=True, env=env, check=True,
                       stdout=subprocess.DEVNULL)

        def fresh_save(name):
            save = os.path.join(folder, name, "save.db")
            os.makedirs(os.path.dirname(save))
            shutil.copyfile(named, save)
            return save

        starts = []
        for launch in range(LAUNCHES):
            game = Game(encore, fresh_save(f"start{launch}"), env)
            starts.append(game.start_ms())
            game.stop()

        game = Game(encore, fresh_save("idle"), env)
        shown = time.monotonic()
        wait_until(shown + SETTLE)
        cpu0, at0 = game.cpu_seconds(), time.monotonic()
        wait_until(shown + BEFORE_OFFER)
        cpu1, at1 = game.cpu_seconds(), time.monotonic()
        wait_until(shown + SETTLE + MINUTE)
        cpu2, at2 = game.cpu_seconds(), time.monotonic()
        peak = game.peak_mb()
        game.stop()
    finally:
        if server is not None:
            server.terminate()
            server.wait()
        shutil.rmtree(folder, ignore_errors=True)

    main_screen = (cpu1 - cpu0) / (at1 - at0)
    minute = (cpu2 - cpu0) / (at2 - at0)
    start = statistics.median(starts)

    def under(goal, measured):
        if measured <= 0:
            return ""
        ratio = goal / measured
        return f"{ratio:.1f}x under" if ratio >= 1 else f"{1 / ratio:.1f}x over"

    print("| Figure | Goal | Measured | Against the goal |")
    print("|---|---|---|---|")
    print(f"| idle on the main screen (CPU, {at1 - at0:.0f} s before the first offer) | at most 10% of one core"
          f" | {main_screen * 100:.1f}% | {under(GOALS['cpu'], main_screen)} |")
    print(f"| idle for a minute (CPU, the quiz's window open from 30 s) | at most 10% of one core"
          f" | {minute * 100:.1f}% | {under(GOALS['cpu'], minute)} |")
    print(f"| peak memory after that minute (VmHWM) | at most 60 MB | {peak:.1f} MB"
          f" | {under(GOALS['memory'], peak)} |")
    print(f"| start to the first frame shown (median of {LAUNCHES}: {min(starts):.0f} to {max(starts):.0f} ms)"
          f" | at most 200 ms | {start:.0f} ms | {under(GOALS['start'], start)} |")


if __name__ == "__main__":
    main()
