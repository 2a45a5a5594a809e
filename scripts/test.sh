#!/bin/sh
# Builds Encore with its tests (installing what they need) and runs them all.
# "scripts/test.sh sanitize" does the same under the address and
# undefined-behaviour sanitizers. The release run also builds the web
# version and runs its tests in a browser (scripts/test-web.sh).
set -eu
cd "$(dirname "$0")/.."
preset="${1:-release}"
scripts/install-deps.sh --test
cmake --preset "$preset" -DENCORE_BUILD_TESTS=ON -DENCORE_WERROR="${ENCORE_WERROR:-OFF}"
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
if [ "$preset" = "release" ]; then
    scripts/test-web.sh
fi
