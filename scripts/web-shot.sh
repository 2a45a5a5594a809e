#!/bin/sh
# Makes the README's picture of the web build on a phone again
# (docs/web-phone.png, or the file named): builds build/web/, then takes the
# page on Chromium's Pixel 7 profile (scripts/web_shot.js).
set -eu
cd "$(dirname "$0")/.."
out="${1:-docs/web-phone.png}"
scripts/install-deps.sh --test
scripts/web.sh build
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node scripts/web_shot.js "$out"
echo "wrote $out"
