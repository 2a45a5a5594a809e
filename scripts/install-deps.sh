#!/bin/sh
# Installs the Debian packages Encore needs to build, play and test, when
# any of them is missing. Runs apt-get as root, else through sudo.
set -eu

packages="g++ cmake make pkg-config libsqlite3-dev zlib1g-dev nlohmann-json3-dev libfmt-dev libcli11-dev
libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libx11-dev libglib2.0-dev librsvg2-common fonts-dejavu-core tzdata
libplplot-dev"
# Building and checking the Debian package (scripts/package.sh) and trying
# it on a fresh Debian root (scripts/test-package.sh).
package="python3 librsvg2-bin dpkg-dev file lintian desktop-file-utils appstream man-db bash-completion
debootstrap"
web="emscripten cmake make python3 python3-brotli fonttools fonts-dejavu-core nlohmann-json3-dev libfmt-dev librsvg2-bin"
case "${1:-}" in
    --test)
        packages="$packages googletest libgtest-dev libgmock-dev libbenchmark-dev time xvfb xauth x11-utils xdotool python3
clang-format dbus-daemon $web chromium firefox-esr webkit2gtk-driver nodejs"
        ;;
    --web)
        packages="$web"
        ;;
    --package)
        packages="$packages $package"
        ;;
esac

missing=""
# Each package once, though the lists above share some.
for p in $(printf '%s\n' $packages | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
# The browser tests' runner; nodejs from elsewhere may bring its own npm.
if [ "${1:-}" = "--test" ] && ! command -v npm >/dev/null 2>&1; then
    missing="$missing npm"
fi
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    echo "error: packages missing ($missing) and neither root nor sudo is available" >&2
    exit 1
fi
$sudo apt-get update
# Through env: sudo would drop the setting and debconf could stop to ask.
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
