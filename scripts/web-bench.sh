#!/bin/sh
# The web build's size and speed figures (bench/web_bench.js): builds
# build/web/ (and encore, for the game day side by side), then loads it in
# Debian's chromium on a phone's profile, served as scripts/web.sh serves it;
# then the first load on a slow network, Lighthouse and the page's game day
# against encore headless's (bench/web_reach.js). Arguments go to the
# benchmark (`--against URL`: another build, served the same way, measured
# in turn beside this one).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
scripts/web.sh build
cmake --preset release >/dev/null
cmake --build --preset release -j 4 --target encore >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)

# The idle screen is measured on the page as scripts/web.sh serves it, on a
# free port of the loopback of its own.
serve_page() {
    port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    ENCORE_WEB_PORT="$port" scripts/web.sh >/dev/null 2>&1 &
    served_pid=$!
    tries=0
    until python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null; do
        tries=$((tries + 1))
        if [ "$tries" -gt 600 ] || ! kill -0 "$served_pid" 2>/dev/null; then
            echo "web-bench: scripts/web.sh did not serve the page" >&2
            exit 1
        fi
        sleep 0.2
    done
    served_url="http://127.0.0.1:$port/"
}
serve_page
trap 'kill "$served_pid" 2>/dev/null || true' EXIT

node bench/web_bench.js --served "$served_url" "$@"
