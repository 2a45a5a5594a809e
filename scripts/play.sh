#!/bin/sh
# Builds Encore (installing what it needs) and starts the game in a window.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release -DENCORE_BUILD_TESTS=OFF -DENCORE_BUILD_BENCH=OFF >/dev/null
cmake --build --preset release --target encore -j "$(nproc)"
exec build/release/encore "$@"
