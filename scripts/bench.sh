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
the busy main screen drawn where it changed against drawn whole | DrawBusyScreen/cached | DrawBusyScreen/whole
the same while the view shakes (the canvas copied, moved) against drawn whole | DrawBusyScreen/shaken | DrawBusyScreen/whole
a second of the window'"'"'s main screen drawn where it shows and changed, against drawn whole | DrawScreen/main/iterations:20 | DrawScreen/main_whole/iterations:20
the same with a quiz'"'"'s window open | DrawScreen/quiz/iterations:20 | DrawScreen/quiz_whole/iterations:20
the same with the band shop'"'"'s list open | DrawScreen/shop/iterations:20 | DrawScreen/shop_whole/iterations:20
a game hour of the window'"'"'s saves: bytes written, against the old settings | BM_WindowSaveHour/store/iterations:1#bytes | BM_WindowSaveHour/old_settings/iterations:1#bytes
a game hour of the window'"'"'s saves: syncs, against the old settings | BM_WindowSaveHour/store/iterations:1#syncs | BM_WindowSaveHour/old_settings/iterations:1#syncs'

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
