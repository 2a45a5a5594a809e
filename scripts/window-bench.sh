#!/bin/sh
# The desktop window's figures against their goals (bench/window_bench.py):
# builds the release binary, then runs it under an X server of its own, on
# a save in a temporary folder: CPU on the main screen, with a quiz's window
# open and with a shop's list open (the game's and the X server's), peak
# memory, start to the first frame. Takes about two minutes. Arguments go
# to the benchmark: `--against OTHER/encore` measures another build in
# turn beside this one, `--rounds N` repeats it all.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
cmake --preset release >/dev/null
cmake --build --preset release -j 4 --target encore >/dev/null
python3 bench/window_bench.py build/release/encore "$@"
