#!/bin/sh
# Builds the benchmarks (release) and runs the ones compared below in one
# run, then prints one table: each row a benchmark beside the one it is
# measured against, and how many times faster it is. The machine may be
# shared and noisy: read the ratios rather than the absolute times.
# Extra arguments go to the benchmark program (--benchmark_repetitions=3...).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
cmake --preset release -DENCORE_BUILD_BENCH=ON >/dev/null
cmake --build --preset release -j 4 --target encore_bench encore >/dev/null
results="$(mktemp)"
trap 'rm -f "$results"' EXIT

# One row per line: what is measured | the benchmark | the one it is
# measured against ("-" for none). Add a row here for a new comparison.
# A benchmark followed by #NAME shows its counter NAME instead of its time.
rows='a game day at 60 fps (advance 86400): quiet frames passed over | BM_GameDay/0/iterations:1 | BM_GameDay/1/iterations:1
one frame after ten minutes of play, every shop bought | BM_FrameAfterTenMinutes | -
a save read (4 keys) against std::unordered_map | BM_StoreRead | BM_HashMapRead
a frame of 5 writes: one commit against a commit per write | BM_CommitFrame | BM_AutocommitWrites
the main screen described for assistive technology, against its layout | BM_DescribeScreen/0 | BM_LayOutScreen/0
the instrument shop described, against its layout | BM_DescribeScreen/1 | BM_LayOutScreen/1
the busy main screen drawn where it changed against drawn whole | DrawBusyScreen/cached | DrawBusyScreen/whole
a second of the window'"'"'s main screen drawn where it shows and changed, against drawn whole | DrawScreen/main/iterations:20 | DrawScreen/main_whole/iterations:20
the same with a quiz'"'"'s window open | DrawScreen/quiz/iterations:20 | DrawScreen/quiz_whole/iterations:20
the same with the band shop'"'"'s list open | DrawScreen/shop/iterations:20 | DrawScreen/shop_whole/iterations:20
a game hour of the window'"'"'s saves: bytes written, against SQLite alone (WAL, NORMAL, 512-byte pages, a checkpoint every 10 s) | BM_WindowSaveHour/store/iterations:1#bytes | BM_WindowSaveHour/sqlite_baseline/iterations:1#bytes
a game hour of the window'"'"'s saves: syncs, against the same | BM_WindowSaveHour/store/iterations:1#syncs | BM_WindowSaveHour/sqlite_baseline/iterations:1#syncs'

filter="$(printf '%s\n' "$rows" | awk -F' [|] ' '{ print $2; if ($3 != "-") print $3 }' | sed 's/#.*//' |
    sed 's/[][().*+?^$\\]/\\&/g; s/^/^/; s/$/$/' | paste -sd '|')"
build/release/bench/encore_bench --benchmark_filter="$filter" --benchmark_out="$results" \
    --benchmark_out_format=json "$@" >/dev/null 2>&1 || {
    echo "the benchmarks failed" >&2
    exit 1
}

ROWS="$rows" python3 - "$results" <<'PY'
import json, os, sys

times = {}
counters = {}
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run.get("run_type", "iteration") == "iteration" or run.get("aggregate_name") == "median":
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run.get("time_unit", "ns")]
        name = run.get("run_name", run["name"])
        times[name] = run["real_time"] * scale
        for key, value in run.items():
            if isinstance(value, (int, float)):
                counters[f"{name}#{key}"] = value

def shown(seconds):
    for unit, size in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= size:
            return f"{seconds / size:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"

def counted(name, value):
    if not name.endswith("#bytes"):
        return f"{value:.0f}"
    for unit, size in (("MB", 1e6), ("KB", 1e3)):
        if value >= size:
            return f"{value / size:.3g} {unit}"
    return f"{value:.3g} bytes"

print("| What | Time | Against | Ratio |")
print("|---|---|---|---|")
for line in os.environ["ROWS"].splitlines():
    what, this, other = (part.strip() for part in line.split("|"))
    if "#" in this:
        if this not in counters:
            print(f"| {what} | (not run) | | |")
        elif other not in counters:
            print(f"| {what} | {counted(this, counters[this])} | | |")
        else:
            ratio = counters[other] / counters[this]
            print(f"| {what} | {counted(this, counters[this])} | {counted(other, counters[other])} | {ratio:.1f}x fewer |")
        continue
    if this not in times:
        print(f"| {what} | (not run) | | |")
        continue
    if other == "-" or other not in times:
        print(f"| {what} | {shown(times[this])} | | |")
        continue
    ratio = times[other] / times[this]
    told = f"{ratio:.1f}x faster" if ratio >= 1 else f"{1 / ratio:.1f}x slower"
    print(f"| {what} | {shown(times[this])} | {shown(times[other])} | {told} |")
PY

# Whole commands, timed as a player or designer runs them (the median of
# three runs each, the save on the disk beside the system's other
# temporary files), with the most memory each held (its peak resident set
# as /usr/bin/time tells it, whose own is under 1 MiB; the median too).
echo
echo "| Command | Median of 3 |"
echo "|---|---|"
python3 - build/release/encore <<'PY'
import os, statistics, subprocess, sys, tempfile, time

encore = sys.argv[1]

def timed(args, stdin=""):
    runs, peaks = [], []
    for _ in range(3):
        with tempfile.TemporaryDirectory() as folder:
            peak = os.path.join(folder, "peak")
            start = time.perf_counter()
            subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak, encore] + args(folder),
                           input=stdin.encode(), check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            runs.append(time.perf_counter() - start)
            peaks.append(int(open(peak).read().split()[-1]) / 1024)
    return statistics.median(runs), statistics.median(peaks)

day = "start\nadvance 86400\nquit\n"
rows = [
    ("encore headless: a game day at 60 fps (advance 86400)",
     lambda f: ["headless", "--save", os.path.join(f, "save.db"), "--clock", "2026-01-05T10:00:00"], day),
    ("encore headless --frame-by-frame: the same day",
     lambda f: ["headless", "--frame-by-frame", "--save", os.path.join(f, "save.db"), "--clock", "2026-01-05T10:00:00"], day),
    ("encore headless: seven game days (advance 604800), no events asked",
     lambda f: ["headless", "--save", os.path.join(f, "save.db"), "--clock", "2026-01-05T10:00:00"],
     "start\nadvance 604800\nquit\n"),
    ("encore headless: start, advance 0, quit",
     lambda f: ["headless", "--save", os.path.join(f, "save.db")], "start\nadvance 0\nquit\n"),
    ("encore report: 24 hours, the buyer",
     lambda f: ["report", "--hours", "24", "--player", "buyer", "--out", os.path.join(f, "report.html")], ""),
]
for what, args, stdin in rows:
    seconds, peak = timed(args, stdin)
    shown = f"{seconds * 1000:.0f} ms" if seconds < 0.1 else f"{seconds:.2f} s"
    print(f"| {what} | {shown}, {peak:.1f} MiB at its peak |")
PY

# The cases a settled player and a designer meet, each beside the one it is
# compared with, taken in turn (the median of five runs each): a settled
# save's day (everything bought) and a played day through the driver (the
# report's buyer, offers taken, everything bought as it comes within reach)
# against a new save's day; the report against its own script played
# through the driver.
echo
echo "| Case | Median of 5 | Against | Median of 5 | Ratio |"
echo "|---|---|---|---|---|"
python3 - build/release/encore <<'PY'
import os, shutil, statistics, subprocess, sys, tempfile, time

encore = sys.argv[1]
clock = "2026-01-05T10:00:00"
work = tempfile.mkdtemp()

def run(args, stdin=""):
    subprocess.run([encore] + args, input=stdin.encode(), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

# A settled save: a high level, coins enough, shop rounds until every member
# and instrument is at its top level and every prop of both venues stands.
settle = ["pref set CurrentLevel int 9", "start", "advance 1", "press /Canvas/BandNamePanel/Panel/Confirm"]
shops = [("/Canvas/BandButton", "/Canvas/BandShop", 5, True), ("/Canvas/GearButton", "/Canvas/GearShop", 5, True),
         ("/Canvas/DecorButton", "/Canvas/DecorShop1", 6, False), ("/Canvas/DecorButton", "/Canvas/DecorShop2", 6, False)]
for round in range(90):
    settle += ["advance 20", "press /Canvas/HudTop/LevelUp", "pref set TotalCoins int 2000000000"]
    for button, window, rows, upgrades in shops:
        settle.append(f"press {button}")
        for row in range(1, rows + 1):
            settle.append(f"press {window}/Panel/Rows/Row{row}/Buy")
            if upgrades:
                settle.append(f"press {window}/Panel/Rows/Row{row}/Upgrade")
        settle += ["press /Canvas/BandCongrats/Panel/Confirm", "press /Canvas/GearCongrats/Panel/Confirm",
                   f"press {window}/Panel/Close"]
    if round in (20, 89):
        venue = "2" if round == 20 else "1"
        settle += ["press /Canvas/VenueButton", f"press /Canvas/VenueWindow/Panel/Venue{venue}/Go",
                   "press /Canvas/VenueWindow/Panel/Close"]
settle.append("quit")
settled = os.path.join(work, "settled.db")
run(["headless", "--save", settled, "--clock", clock], "\n".join(settle) + "\n")
played = os.path.join(work, "played.txt")
run(["report", "--hours", "24", "--player", "buyer", "--clock", clock, "--script", played,
     "--out", os.path.join(work, "report.html")])

day = "start\nadvance 86400\nquit\n"
cases = {
    "settled": (lambda f: ["headless", "--save", os.path.join(f, "save.db"), "--clock", "2026-01-06T10:00:00"], day, True),
    "new": (lambda f: ["headless", "--save", os.path.join(f, "save.db"), "--clock", clock], day, False),
    "played": (lambda f: ["headless", "--save", os.path.join(f, "save.db"), "--clock", clock, "--script", played], "", False),
    "report": (lambda f: ["report", "--hours", "24", "--player", "buyer", "--out", os.path.join(f, "report.html")], "", False),
}
times = {name: [] for name in cases}
for _ in range(5):
    for name, (args, stdin, onSettled) in cases.items():
        with tempfile.TemporaryDirectory() as folder:
            if onSettled:
                for side in ("", "-recent", "-wal", "-shm"):
                    if os.path.exists(settled + side):
                        shutil.copy(settled + side, os.path.join(folder, "save.db" + side))
            start = time.perf_counter()
            run(args(folder), stdin)
            times[name].append(time.perf_counter() - start)
shutil.rmtree(work)

def shown(seconds):
    return f"{seconds * 1000:.0f} ms" if seconds < 1 else f"{seconds:.2f} s"

rows = [
    ("a game day (advance 86400), settled save: everything bought", "settled",
     "the same, new save: the band's name window open, nothing bought", "new"),
    ("a played day through the driver: the report buyer's 24 h script, offers taken", "played",
     "a game day, new save", "new"),
    ("encore report --hours 24 --player buyer", "report",
     "its script played through the driver", "played"),
]
for what, this, against, other in rows:
    a, b = statistics.median(times[this]), statistics.median(times[other])
    print(f"| {what} | {shown(a)} | {against} | {shown(b)} | {a / b:.2f}x |")
PY
