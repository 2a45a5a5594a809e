#!/usr/bin/env python3
"""The desktop window's figures, measured on a real X server of its own.

Runs the game (the release binary given as the first argument) under an
Xvfb started for the purpose, on a save in a temporary folder that has
already named its band, so that every run opens on the main screen:

- start to the first frame: from launching the program to the frame it has
  sent to the X server, as its --verbose line tells on the steady clock
  (the median of a few launches);
- CPU in each of three idle states, as a share of one core: the whole game
  process (every thread) and, beside it, the X server that shows its
  pixels, from /proc/PID/stat:
  - the main screen, before the first offer comes (30 s after start the
    first offer, a quiz, opens its window);
  - the quiz's window open, in the same run;
  - the band shop's list open (pressed with xdotool), in a run of its own:
    no offer comes while a window is open;
- peak memory: VmHWM after the quiz.

`--against OTHER` runs a second binary (another build of the game) the same
way, the two taken in turn, and prints its figures and the ratio beside;
`--rounds N` repeats everything and prints medians. The machine may be
shared: the figures move from run to run.
"""

import argparse
import json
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
OFFER = 30.0  # the first offer, a quiz, opens its window 30 s after start
BEFORE_OFFER = OFFER - 2
QUIZ_FROM = OFFER + 3  # its window has popped in
QUIZ_TO = OFFER + 25
SHOP_PRESS = 1.5  # seconds after the first frame
SHOP_FROM = SHOP_PRESS + SETTLE
SHOP_TO = SHOP_FROM + 22
GOALS = {"cpu": 0.03, "memory": 60.0, "start": 200.0}  # share of a core, MB, ms
SHOP_BUTTON = "/Canvas/BandButton"

# What a first start asks (the band's name), answered once in the save.
NAMED = "start\nadvance 1\npress /Canvas/BandNamePanel/Panel/Confirm\nadvance 2\nquit\n"
FIRST_FRAME = re.compile(r"first frame shown .*\(steady clock ([0-9.]+) s\)")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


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


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        # The fields after the command's name, which is in parentheses.
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Game:
    """One run of the window, on `save`, until stopped."""

    def __init__(self, encore, save, env):
        self.env = env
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
        self.shown = time.monotonic()
        # Keep reading what it says, so that it never waits on a full pipe.
        self.drain = subprocess.Popen(["cat"], stdin=self.process.stderr, stdout=subprocess.DEVNULL)

    def start_ms(self):
        return (self.first_frame - self.launched) * 1000

    def peak_mb(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
        return 0.0

    def wait_until(self, after_shown):
        time.sleep(max(0.0, self.shown + after_shown - time.monotonic()))

    def measure(self, server, since, until):
        """The game's and the X server's share of a core between these moments."""
        self.wait_until(since)
        game0, server0, at0 = cpu_seconds(self.process.pid), cpu_seconds(server.pid), time.monotonic()
        self.wait_until(until)
        game1, server1, at1 = cpu_seconds(self.process.pid), cpu_seconds(server.pid), time.monotonic()
        return {"game": (game1 - game0) / (at1 - at0), "x": (server1 - server0) / (at1 - at0),
                "seconds": at1 - at0}

    def click(self, canvas_x, canvas_y, canvas_size):
        """A click where the canvas point is shown, letterboxed as the game fits it."""
        found = subprocess.run(["xdotool", "search", "--name", "^Encore$"], env=self.env, check=True,
                               capture_output=True, text=True).stdout.split()
        window = found[0]
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=self.env,
                                  check=True, capture_output=True, text=True).stdout
        size = dict(line.split("=", 1) for line in geometry.split())
        width, height = int(size["WIDTH"]), int(size["HEIGHT"])
        scale = min(width / canvas_size[0], height / canvas_size[1])
        x = width / 2 + canvas_x * scale
        y = height / 2 + canvas_y * scale
        subprocess.run(["xdotool", "mousemove", "--window", window, str(round(x)), str(round(y)), "mousedown", "1"],
                       env=self.env, check=True)
        time.sleep(0.1)  # a press and a release in frames of their own
        subprocess.run(["xdotool", "mouseup", "1"], env=self.env, check=True)

    def stop(self):
        # As a terminal's kill would: the game quits through its own steps.
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=30)
        self.drain.wait(timeout=30)


def canvas_size():
    """The scene's canvas, as the game letterboxes it into the window."""
    with open(os.path.join(ROOT, "assets", "scene.json")) as scene:
        for top in json.load(scene)["objects"]:
            if top.get("name") == "Canvas" and "size" in top:
                return top["size"][0], top["size"][1]
    return 720, 1280


def position(encore, save, path, env):
    """Where the headless driver says a UI object stands, from the canvas's middle."""
    answer = subprocess.run([encore, "headless", "--save", save], input=f"start\nget {path}\n", text=True, env=env,
                            check=True, capture_output=True).stdout
    return json.loads(answer.splitlines()[-1])["value"]["position"][:2]


def measure_binary(encore, server, env, fresh_save):
    """Every figure of one build: the three states, the peak memory, the starts."""
    figures = {}
    starts = []
    for launch in range(LAUNCHES):
        game = Game(encore, fresh_save(), env)
        starts.append(game.start_ms())
        game.stop()
    figures["start"] = starts

    game = Game(encore, fresh_save(), env)
    figures["main"] = game.measure(server, SETTLE, BEFORE_OFFER)
    figures["quiz"] = game.measure(server, QUIZ_FROM, QUIZ_TO)
    figures["memory"] = game.peak_mb()
    game.stop()

    save = fresh_save()
    x, y = position(encore, save, SHOP_BUTTON, env)
    game = Game(encore, save, env)
    game.wait_until(SHOP_PRESS)
    game.click(x, y, canvas_size())
    figures["shop"] = game.measure(server, SHOP_FROM, SHOP_TO)
    game.stop()
    return figures


def main():
    parser = argparse.ArgumentParser(description="The desktop window's figures on an X server of its own.")
    parser.add_argument("encore")
    parser.add_argument("--against", help="another build of the game, measured in turn beside it")
    parser.add_argument("--rounds", type=int, default=1)
    args = parser.parse_args()
    binaries = {"this": os.path.abspath(args.encore)}
    if args.against:
        binaries["other"] = os.path.abspath(args.against)

    folder = tempfile.mkdtemp(prefix="encore-window-bench-")
    server = None
    runs = {name: [] for name in binaries}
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
        subprocess.run([binaries["this"], "headless", "--save", named], input=NAMED, text=True, env=env,
                       check=True, stdout=subprocess.DEVNULL)
        saves = iter(range(1_000_000))

        def fresh_save():
            save = os.path.join(folder, f"run{next(saves)}", "save.db")
            os.makedirs(os.path.dirname(save))
            shutil.copyfile(named, save)
            return save

        for _ in range(args.rounds):
            for name, encore in binaries.items():
                runs[name].append(measure_binary(encore, server, env, fresh_save))
    finally:
        if server is not None:
            server.terminate()
            server.wait()
        shutil.rmtree(folder, ignore_errors=True)

    def median(name, state, key):
        return statistics.median(run[state][key] for run in runs[name])

    def pct(share):
        return f"{share * 100:.1f}%"

    def under(goal, measured):
        if measured <= 0:
            return ""
        ratio = goal / measured
        return f"{ratio:.1f}x under" if ratio >= 1 else f"{1 / ratio:.1f}x over"

    rounds = f", median of {args.rounds} rounds" if args.rounds > 1 else ""
    against = "other" in binaries
    header = "| Figure | Goal | Measured | Against the goal |"
    rule = "|---|---|---|---|"
    if against:
        header += " The other build | This against the other |"
        rule += "---|---|"
    print(f"this build: {binaries['this']}" + (f"\nthe other build: {binaries['other']}" if against else ""))
    print(header)
    print(rule)
    states = [("main", "idle on the main screen"), ("quiz", "a quiz's window open"),
              ("shop", "the band shop's list open")]
    for state, what in states:
        game = median("this", state, "game")
        x = median("this", state, "x")
        seconds = runs["this"][0][state]["seconds"]
        row = (f"| {what} (CPU, {seconds:.0f} s{rounds}): the game, the X server beside it | at most 3% of one core"
               f" | {pct(game)}, X {pct(x)} | {under(GOALS['cpu'], game)} |")
        if against:
            other = median("other", state, "game")
            other_x = median("other", state, "x")
            ratio = other / game if game > 0 else 0
            row += f" {pct(other)}, X {pct(other_x)} | {ratio:.1f}x less |" if ratio >= 1 else \
                f" {pct(other)}, X {pct(other_x)} | {1 / ratio:.1f}x more |"
        print(row)
    peak = statistics.median(run["memory"] for run in runs["this"])
    row = f"| peak memory after the quiz (VmHWM) | at most 60 MB | {peak:.1f} MB | {under(GOALS['memory'], peak)} |"
    if against:
        row += f" {statistics.median(run['memory'] for run in runs['other']):.1f} MB | |"
    print(row)
    starts = [ms for run in runs["this"] for ms in run["start"]]
    start = statistics.median(starts)
    row = (f"| start to the first frame shown (median of {len(starts)}: {min(starts):.0f} to {max(starts):.0f} ms)"
           f" | at most 200 ms | {start:.0f} ms | {under(GOALS['start'], start)} |")
    if against:
        row += f" {statistics.median(ms for run in runs['other'] for ms in run['start']):.0f} ms | |"
    print(row)


if __name__ == "__main__":
    main()
