#!/bin/sh
# Fails when a source includes a folder above its own. The layers, from the
# bottom: platform/ (the engine; its SDL backends in platform/sdl/ and the
# save on SQLite in platform/sqlite/ just above it), common/, economy/,
# venue/, shops/, core/, app/. A folder includes itself and the folders
# below it, except that the controllers' folders see the engine's
# interfaces in platform/ and never platform/sdl/ or platform/sqlite/.
# tests/, bench/ and fuzz/ may include anything.
#
#   scripts/check-layers.sh [ROOT]   (default: this repository)
set -eu
cd "${1:-$(dirname "$0")/..}"

# The folders each folder may include.
allowed() {
    case "$1" in
        platform) echo "platform" ;;
        platform/sdl) echo "platform platform/sdl" ;;
        platform/sqlite) echo "platform platform/sqlite" ;;
        common) echo "platform common" ;;
        economy) echo "platform common economy" ;;
        venue) echo "platform common economy venue" ;;
        shops) echo "platform common economy venue shops" ;;
        core) echo "platform common economy venue shops core" ;;
        app) echo "platform platform/sdl platform/sqlite common economy venue shops core app" ;;
    esac
}

# The folder of an included path: "platform/sdl/SdlArt.h" is platform/sdl.
folder_of() {
    case "$1" in
        platform/sdl/*) echo "platform/sdl" ;;
        platform/sqlite/*) echo "platform/sqlite" ;;
        */*) echo "${1%%/*}" ;;
        *) echo "(none)" ;;
    esac
}

findings=$(
    for dir in platform platform/sdl platform/sqlite common economy venue shops core app; do
        [ -d "$dir" ] || continue
        ok=" $(allowed "$dir") "
        for file in "$dir"/*.h "$dir"/*.cpp; do
            [ -f "$file" ] || continue
            # Quoted includes only: <...> are the system's and the libraries'.
            sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
                while read -r included; do
                    target=$(folder_of "$included")
                    case "$ok" in
                        *" $target "*) ;;
                        *) echo "$file: includes \"$included\" ($target/), which $dir/ may not" ;;
                    esac
                done
        done
    done
)
if [ -n "$findings" ]; then
    echo "$findings"
    exit 1
fi
echo "layers: no include runs upward"
