#!/bin/sh
# The web build's size and speed figures (bench/web_bench.js): builds
# build/web/, then loads it in Debian's chromium on a phone's profile.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
scripts/web.sh build
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node bench/web_bench.js
