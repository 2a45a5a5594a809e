#!/bin/sh
# Builds the Debian package from a clean release build in build/package and
# checks it with the desktop's validators and lintian:
#     scripts/package.sh    ->  build/package/encore_VERSION_ARCH.deb
# ENCORE_JOBS sets the build's parallel jobs (default: every core).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
dir=build/package
rm -rf "$dir"

# With the prefix /usr the modules go to /usr/lib/TRIPLET/encore (GNUInstallDirs).
# Debian's own compiler and linker flags, with every hardening feature.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DENCORE_BUILD_TESTS=OFF -DENCORE_BUILD_BENCH=OFF -DENCORE_BUILD_PACKAGE=ON \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games -DCMAKE_STRIP="$(pwd)/packaging/strip.sh" \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags"
cmake --build "$dir" -j "${ENCORE_JOBS:-$(nproc)}"
(cd "$dir" && cpack -G DEB)

deb=$(ls "$dir"/encore_*.deb)
desktop-file-validate packaging/encore.desktop
appstreamcli validate --no-net "$dir"/packaging/*.metainfo.xml
# The manual page renders with no warning from man or groff.
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$dir"/packaging/encore.6 >/dev/null 2>"$dir"/man.log
if [ -s "$dir"/man.log ]; then
    cat "$dir"/man.log >&2
    echo "error: the manual page does not render cleanly" >&2
    exit 1
fi
# Warnings fail the package too, except those the overrides justify.
lintian --fail-on error,warning --info "$deb"
echo "$deb"
