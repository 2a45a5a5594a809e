#!/bin/sh
# Fails when a source includes a folder above its own or beside it. The
# layers, from the bottom:
#
#   platform/, the engine, in rooms (the build refuses the same includes:
#   cmake/Sources.cmake):
#     base/      small tools: vectors, quoting, the frame rate
#     services/  the clock, random numbers, haptics, analytics, the log
#     save/      the store, its portable document and text, save errors
#     audio/     the song's description and the synthesiser
#     scene/     objects, components, fields, the engine, scheduler, tweens
#     draw/      widgets, visuals, layout, drawing, the draw list, access
#     load/      the scene file's loader and the paths into fields
#   and the backends beside them: platform/sdl/ and platform/sqlite/ (the
#   desktop's), platform/web/ (the page's);
#   common/, economy/, venue/, shops/, core/: the game's controllers, which
#   see the engine's rooms and never a backend;
#   app/ (the desktop's front-ends) and web/ (the page's).
#
# A folder includes itself and the folders below it. tests/, bench/ and
# fuzz/ may include anything.
#
#   scripts/check-layers.sh [ROOT]   (default: this repository)
set -eu
cd "${1:-$(dirname "$0")/..}"

engine="platform/base platform/services platform/save platform/audio platform/scene platform/draw platform/load"

# The folders each folder may include.
allowed() {
    case "$1" in
        platform/base) echo "platform/base" ;;
        platform/services) echo "platform/base platform/services" ;;
        platform/save) echo "platform/base platform/services platform/save" ;;
        platform/audio) echo "platform/base platform/audio" ;;
        platform/scene) echo "platform/base platform/services platform/save platform/scene" ;;
        platform/draw) echo "platform/base platform/services platform/save platform/scene platform/draw" ;;
        platform/load) echo "$engine" ;;
        platform/sdl) echo "platform/base platform/services platform/save platform/audio platform/scene platform/draw platform/sdl" ;;
        platform/sqlite) echo "platform/base platform/services platform/save platform/sqlite" ;;
        platform/web) echo "platform/base platform/services platform/save platform/audio platform/scene platform/draw platform/web" ;;
        common) echo "$engine common" ;;
        economy) echo "$engine common economy" ;;
        venue) echo "$engine common economy venue" ;;
        shops) echo "$engine common economy venue shops" ;;
        core) echo "$engine common economy venue shops core" ;;
        app) echo "$engine platform/sdl platform/sqlite common economy venue shops core app" ;;
        web) echo "$engine platform/web common economy venue shops core app web" ;;
    esac
}

# The folder of an included path: "platform/sdl/SdlArt.h" is platform/sdl.
folder_of() {
    case "$1" in
        platform/*/*) rest=${1#platform/} && echo "platform/${rest%%/*}" ;;
        */*) echo "${1%%/*}" ;;
        *) echo "(none)" ;;
    esac
}

findings=$(
    for dir in $engine platform/sdl platform/sqlite platform/web common economy venue shops core app web; do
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
    # Every folder of sources has a place in the layers.
    for file in platform/*.h platform/*.cpp; do
        [ -f "$file" ] && echo "$file: lies in no room of platform/"
    done
    for dir in platform/*/; do
        dir=${dir%/}
        [ -n "$(allowed "$dir")" ] || echo "$dir/: a room the layers do not know"
    done
)
if [ -n "$findings" ]; then
    echo "$findings"
    exit 1
fi
echo "layers: no include runs upward"
