#!/bin/sh
# Builds the web version (build/web/) and runs its tests in Debian's
# chromium on a phone's profile (tests/web/, node's own test runner, with
# playwright-core as pinned in tests/web/package-lock.json).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
scripts/web.sh build
cd tests/web
npm ci --no-audit --no-fund --loglevel=error
node --test
