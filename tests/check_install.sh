#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop and a user find there:
# the three programs answering --version, a valid desktop entry and AppStream file, the icon
# in every size, compressed manual pages that man renders, and the user's manual with the
# picture it shows, the copyright file and the changelog.
#
#   check_install.sh <build dir> <desktop id> <version>
set -euo pipefail
build=$1 id=$2 version=$3

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for program in qdm-data-utility qdm-cli qdm-radio-sim; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
    # The window program answers without a display.
    answer=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$prefix/bin/$program" --version)
    [ "$answer" = "$program $version" ] || fail "$program --version says '$answer'"
done

desktop=$prefix/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names another icon"
grep -qx "Exec=qdm-data-utility" "$desktop" || fail "the desktop entry starts another program"

metainfo=$prefix/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"

icons=$prefix/share/icons/hicolor
[ -f "$icons/scalable/apps/$id.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/$id.png
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    file "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not $size x $size"
done

for program in qdm-data-utility qdm-cli qdm-radio-sim; do
    page=$prefix/share/man/man1/$program.1.gz
    [ -f "$page" ] || fail "no manual page $program.1"
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $program.1: $warnings"
    # Wide enough that no option is hyphenated at a line end.
    text=$(MANWIDTH=1000 man -l "$page" 2>/dev/null)
    grep -q "^NAME" <<<"$text" || fail "$program.1 has no NAME"
    for option in $("$prefix/bin/$program" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
        grep -qF -- "$option" <<<"$text" || fail "$program.1 lacks $option of its --help"
    done
done
# The window's page tells what --help cannot: the window, its files and its environment.
text=$(MANWIDTH=1000 man -l "$prefix/share/man/man1/qdm-data-utility.1.gz" 2>/dev/null)
for section in "THE WINDOW" FILES ENVIRONMENT; do
    grep -q "^$section" <<<"$text" || fail "qdm-data-utility.1 has no $section"
done
doc=$prefix/share/doc/qdm-data-utility
for file in manual.html screenshot.png copyright changelog.Debian.gz; do
    [ -s "$doc/$file" ] || fail "no $doc/$file"
done
grep -q '<img src="screenshot.png"' "$doc/manual.html" || fail "the manual shows no screenshot"
# Opened from the disk by Help: nothing on the page is fetched from the network.
! grep -Eq 'src="(https?:)?//' "$doc/manual.html" || fail "the manual loads from the web"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$doc/copyright" || fail "the copyright file is not in the machine-readable format"
gzip -t "$doc/changelog.Debian.gz" || fail "the changelog is not gzipped"

echo "installed tree in order"
