#!/bin/sh
# The web build's size and speed figures (bench/web_bench.js): builds
# build/web/ (and encore, for the game day side by side), then loads it in
# Debian's chromium on a phone's profile, served as scripts/web.sh serves it;
# then the first load on a slow network, Lighthouse and the page's game day
# against encore headless's (bench/web_reach.js).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
scripts/web.sh build
cmake --preset release >/dev/null
cmake --build --preset release -j 4 --target encore >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node bench/web_bench.js
