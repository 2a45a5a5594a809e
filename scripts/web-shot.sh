#!/bin/sh
# Makes the README's pictures of the web build again (docs/web-phone.png,
# docs/web-landscape.png, docs/web-desktop.png, or into the folder named):
# builds build/web/, then takes the page on Chromium's Pixel 7 profile,
# upright and sideways, and in a desktop browser's window (scripts/web_shot.js).
set -eu
cd "$(dirname "$0")/.."
out="${1:-docs}"
scripts/install-deps.sh --test
scripts/web.sh build
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node scripts/web_shot.js "$out"
echo "wrote $out/web-phone.png, $out/web-landscape.png, $out/web-desktop.png"
