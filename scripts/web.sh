#!/bin/sh
# Builds the web version of Encore into build/web/ and serves it on
# http://127.0.0.1:8080/ (installing what it needs from Debian first), as a
# host should: compressed, versioned files kept for a year, the page checked
# on every visit (scripts/web_serve.py; the README's hosting section gives
# the same settings for nginx).
#   scripts/web.sh          build, then serve until Ctrl+C
#   scripts/web.sh build    build only
# ENCORE_WEB_PORT picks another port; ENCORE_JOBS caps the parallel compilers.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --web
export NODE_PATH=/usr/share/nodejs  # Debian's emscripten finds its node modules there
port="${ENCORE_WEB_PORT:-8080}"

emcmake cmake -S web -B build/web-obj -DENCORE_WERROR="${ENCORE_WERROR:-OFF}" >/dev/null
cmake --build build/web-obj -j "${ENCORE_JOBS:-$(nproc)}"
# Debian's python3, whose modules (brotli) Debian installs.
/usr/bin/python3 scripts/web_page.py build/web-obj build/web

if [ "${1:-}" = "build" ]; then
    exit 0
fi
echo "Encore is served on http://127.0.0.1:$port/ (Ctrl+C stops it)"
exec /usr/bin/python3 scripts/web_serve.py --port "$port" --quiet build/web
