#!/bin/sh
# Checks that every C++ file of the project (outside build/) is formatted as
# the root .clang-format says, with Debian's clang-format; lists the files
# that differ and fails when there is any. `clang-format -i FILE` fixes one.
set -eu
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null 2>&1; then
    echo "error: clang-format is missing (scripts/install-deps.sh --test installs it)" >&2
    exit 2
fi

differ=""
for file in $(find . \( -path ./build -o -path ./.git -o -name node_modules \) -prune -o \( -name '*.h' -o -name '*.cpp' \) -print |
    sed 's|^\./||' | sort); do
    if ! clang-format --style=file "$file" | cmp -s - "$file"; then
        differ="$differ $file"
    fi
done

if [ -n "$differ" ]; then
    echo "Not formatted as .clang-format says:"
    for file in $differ; do echo "  $file"; done
    exit 1
fi
echo "format: every C++ file matches .clang-format"
