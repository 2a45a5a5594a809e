#!/bin/sh
# Builds the web version (build/web/) and runs its tests (tests/web/, node's
# own test runner): in Debian's chromium on a phone's profile, and their core
# in three engines, chromium, firefox-esr and WebKit's MiniBrowser under Xvfb
# (tests/web/engines.js; playwright-core, puppeteer-core as pinned in
# tests/web/package-lock.json). ENCORE_ENGINES=webkit runs that core in one.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
scripts/web.sh build
cd tests/web
npm ci --no-audit --no-fund --loglevel=error
node --test
