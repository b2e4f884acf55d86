#!/usr/bin/env bash
# Builds the Debian package from the build tree (cpack -G DEB) and checks that its
# dependencies were computed, naming the Qt 6 runtime libraries the programs link, and that
# it holds the programs and the desktop files.
#
#   check_debian_package.sh <build dir> <desktop id> <version>
set -euo pipefail
build=$1 id=$2 version=$3

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; exit 1; }

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

deb=$(ls "$out"/*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = qdm-data-utility ] || fail "the package has another name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package is not version $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libc6; do
    grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends does not name $library"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/qdm-data-utility ./usr/bin/qdm-cli ./usr/bin/qdm-radio-sim \
    "./usr/share/applications/$id.desktop" "./usr/share/metainfo/$id.metainfo.xml" \
    "./usr/share/icons/hicolor/48x48/apps/$id.png" ./usr/share/man/man1/qdm-cli.1; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
echo "$(basename "$deb") in order"
