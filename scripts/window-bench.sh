#!/bin/sh
# The desktop window's figures against their goals (bench/window_bench.py):
# builds the release binary, then runs it under an X server of its own, on
# a save in a temporary folder: idle CPU on the main screen, peak memory
# after a minute, start to the first frame. Takes a little over a minute.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
cmake --preset release >/dev/null
cmake --build --preset release -j 4 --target encore >/dev/null
python3 bench/window_bench.py build/release/encore
