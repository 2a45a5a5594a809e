#!/bin/sh
# The package on a fresh Debian 12, as a player gets it: builds the package
# (scripts/package.sh) and one of the next version, makes a new Debian 12
# root with debootstrap from Debian's archive, installs the package there
# with apt, then as a player: encore --version, a short headless game,
# encore report --hours 1, the window from its desktop entry under Xvfb
# with a screenshot (build/package/window.png). It then upgrades to the next
# version and removes the package, checking each time that the player's
# save is as it was, and at the end that nothing of the package is left
# outside the player's home. Runs as root (debootstrap, chroot), through sudo when needed.
#     ENCORE_DEBIAN_MIRROR   the archive (default http://deb.debian.org/debian)
set -eu
cd "$(dirname "$0")/.."
mirror=${ENCORE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
started=$(date +%s)
say() { echo "test-package: $* ($(($(date +%s) - started)) s)"; }
fail() {
    echo "test-package: FAILED: $*" >&2
    exit 1
}

if [ "$(id -u)" -ne 0 ]; then
    # debootstrap and chroot need root: a user who may use sudo gets it asked for.
    if command -v sudo >/dev/null 2>&1; then
        exec sudo "$0" "$@"
    fi
    echo "error: scripts/test-package.sh makes a Debian root with debootstrap and chroot: run it as root or with sudo" >&2
    exit 1
fi
scripts/install-deps.sh --package

work=$(mktemp -d /tmp/encore-package.XXXXXX)
chroot_dir=$work/root
cleanup() {
    for mount in "$chroot_dir/proc" "$chroot_dir/dev/shm"; do
        if mountpoint -q "$mount" 2>/dev/null; then umount "$mount"; fi
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The package, and one of the next version built the same way from a copy
# of this tree whose version and changelog are bumped.
scripts/package.sh >"$work/package.log" 2>&1 || { cat "$work/package.log"; fail "scripts/package.sh"; }
first=$(ls build/package/encore_*.deb)
version=$(dpkg-deb -f "$first" Version)
next=$(echo "$version" | awk -F. '{ $NF = $NF + 1; print }' OFS=.)
mkdir "$work/next"
tar -C . --exclude=./build --exclude=./.git --exclude=./.cache --exclude='*/node_modules' -cf - . |
    tar -C "$work/next" -xf -
sed -i "s/^project(Encore VERSION $version /project(Encore VERSION $next /" "$work/next/CMakeLists.txt"
# A day after the last entry: a new entry must be newer, and the date makes
# the build repeat.
released=$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)
{
    printf 'encore (%s) bookworm; urgency=medium\n\n  * The next version, for the upgrade test.\n\n' "$next"
    printf ' -- %s  %s\n\n' "$(dpkg-parsechangelog -l packaging/changelog -S Maintainer)" \
        "$(date -u -R -d "@$((released + 86400))")"
    cat packaging/changelog
} >"$work/next/packaging/changelog"
"$work/next/scripts/package.sh" >"$work/next.log" 2>&1 || { cat "$work/next.log"; fail "the next version's package"; }
second=$(ls "$work"/next/build/package/encore_*.deb)
say "built $(basename "$first") and $(basename "$second")"

# The manual page and the completion know every command and option that
# --help lists.
program=build/package/encore
man_text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l build/package/packaging/encore.6 2>/dev/null)
check_command() {
    help=$("$program" "$@" --help)
    [ $# -eq 0 ] || echo "$man_text" | grep -q -F "encore $*" || fail "the manual page has no 'encore $*'"
    for option in $(echo "$help" | sed -n '/^Options:/,/^$/p' | grep -o -e '--[a-z-]*' | sort -u); do
        echo "$man_text" | grep -q -e " $option" || fail "the manual page has no $option of 'encore $*'"
        complete_words "$@" - | grep -q -x -e "$option" || fail "bash completes no $option after 'encore $*'"
    done
    for sub in $(echo "$help" | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }'); do
        complete_words "$@" "" | grep -q -x "$sub" || fail "bash completes no $sub after 'encore $*'"
        check_command "$@" "$sub"
    done
}
# What bash offers for the last word, after the words before it.
complete_words() {
    bash -c '. /usr/share/bash-completion/bash_completion; . build/package/packaging/encore.bash
        COMP_WORDS=(encore "$@"); COMP_CWORD=$#; COMP_LINE="encore $*"; COMP_POINT=${#COMP_LINE}
        _encore encore "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"' complete "$@"
}
check_command
[ "$(complete_words headless --platform "")" = "$(printf 'android\nother')" ] ||
    fail "bash does not complete --platform's values"
say "the manual page and the completion cover every command and option"

debootstrap --variant=minbase bookworm "$chroot_dir" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log"; fail "debootstrap"; }
mount -t proc proc "$chroot_dir/proc"
mount -t tmpfs shm "$chroot_dir/dev/shm"
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
in_root() { chroot "$chroot_dir" env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin:/usr/games "$@"; }
as_player() {
    chroot --userspec=player:player "$chroot_dir" env -i HOME=/home/player USER=player LANG=C.UTF-8 \
        PATH=/usr/local/bin:/usr/bin:/bin:/usr/games "$@"
}
apt_get() {
    in_root env DEBIAN_FRONTEND=noninteractive apt-get -y -q "$@" >>"$work/apt.log" 2>&1 ||
        { tail -30 "$work/apt.log"; fail "apt-get $*"; }
}
say "a fresh Debian 12 root in $chroot_dir"

# The test's own tools come first, so that what the package leaves can be
# told from them.
apt_get update
apt_get install --no-install-recommends xvfb xauth man-db
in_root useradd --create-home player
listing() {
    (cd "$chroot_dir" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./home -o -path ./run \
        -o -path ./var/log -o -path ./var/cache -o -path ./var/lib/apt -o -path ./var/lib/dpkg \) -prune \
        -o -print | grep -v -x -e ./etc/ld.so.cache | sort)
}
listing >"$work/before.txt"

cp "$first" "$second" "$chroot_dir/tmp/"
apt_get install "/tmp/$(basename "$first")"
say "installed $(basename "$first") with apt"

# What the desktop and man look for is where they look for it.
icon=$(sed -n 's/^Icon=//p' "$chroot_dir/usr/share/applications/encore.desktop")
for size in 48x48 512x512 scalable; do
    ls "$chroot_dir/usr/share/icons/hicolor/$size/apps/$icon".* >/dev/null 2>&1 || fail "no $size icon '$icon'"
done
as_player man -P cat encore 2>/dev/null | grep -q "encore save restore" || fail "man encore shows no manual page"

got=$(as_player encore --version)
[ "$got" = "encore $version" ] || fail "encore --version says '$got', not 'encore $version'"

# A minute of a first game: the band named, the first quiz closed, taps.
game='start
advance 1
press /Canvas/BandNamePanel/Panel/Confirm
advance 34
press /Canvas/QuizWindow/Panel/Close
tap
advance 1
tap
advance 25
get GameManager.gameplay.textLevelNumber
quit'
echo "$game" | as_player encore headless >"$work/headless.txt" || fail "encore headless"
grep -q '"path"' "$work/headless.txt" || fail "encore headless answered no query: $(cat "$work/headless.txt")"
[ -f "$chroot_dir/home/player/.local/share/encore/save.db" ] ||
    fail "the headless game left no save in the player's home"

as_player sh -c 'cd && encore report --hours 1 --out report.html' >"$work/report.txt" 2>&1 ||
    { cat "$work/report.txt"; fail "encore report --hours 1"; }
grep -q '<svg' "$chroot_dir/home/player/report.html" || fail "the report has no charts"

# The window, started as the menu starts it: the desktop entry's command.
exec_line=$(sed -n 's/^Exec=//p' "$chroot_dir/usr/share/applications/encore.desktop")
# Xvfb picks a free display: the machine's other X servers share its sockets.
as_player sh -c "Xvfb -displayfd 3 -screen 0 720x1280x24 3>\$HOME/display 2>/dev/null & x=\$!;
    for i in \$(seq 50); do [ -s \$HOME/display ] && break; sleep 0.1; done;
    DISPLAY=:\$(cat \$HOME/display) ENCORE_SCREENSHOT=\$HOME/window.png ENCORE_SCREENSHOT_AFTER=3 \
        timeout 60 $exec_line; status=\$?;
    kill \$x; exit \$status" >"$work/window.txt" 2>&1 || { cat "$work/window.txt"; fail "the window under Xvfb"; }
shot=$chroot_dir/home/player/window.png
[ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "the window wrote no PNG"
[ "$(stat -c %s "$shot")" -gt 20000 ] || fail "the window's screenshot is nearly empty"
cp "$shot" build/package/window.png
say "played: --version, headless, report, the window (build/package/window.png)"

save_sums() { (cd "$chroot_dir/home/player" && find .local/share/encore -type f -exec sha256sum {} + | sort -k2); }
save_sums >"$work/save-played.txt"
[ -s "$work/save-played.txt" ] || fail "no save to keep"
info_before=$(as_player encore save info --json)

apt_get install "/tmp/$(basename "$second")"
got=$(as_player encore --version)
[ "$got" = "encore $next" ] || fail "after the upgrade encore --version says '$got', not 'encore $next'"
save_sums | diff "$work/save-played.txt" - || fail "the upgrade changed the player's save"
info_after=$(as_player encore save info --json)
[ "$info_after" = "$info_before" ] || fail "after the upgrade the save reads '$info_after', not '$info_before'"
say "upgraded to $next: the save is as it was"

apt_get purge encore
apt_get autoremove --purge
save_sums | diff "$work/save-played.txt" - || fail "the removal changed the player's save"
listing >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" || fail "the removal left files behind (above, > lines)"
left=$(cd "$chroot_dir" && find . -xdev -path ./home -prune -o -path ./tmp -prune -o -path ./proc -prune \
    -o -name '*encore*' -print)
[ -z "$left" ] || fail "left outside the player's home: $left"
say "removed: nothing of the package is left outside the player's home; the save is as it was"
echo "1 passed, 0 failed"
