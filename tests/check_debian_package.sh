#!/usr/bin/env bash
# Builds the Debian package from the build tree (cpack -G DEB) and checks that its
# dependencies were computed, naming the Qt 6 runtime libraries the programs link, that it
# holds the programs, the desktop files and the documentation, that its changelog is of its
# version, and that lintian finds no error or warning in it (the tags overridden on purpose
# are listed, with the reason, in data/debian/lintian-overrides).
#
#   check_debian_package.sh <build dir> <desktop id> <version> [lint|no-lint]
set -euo pipefail
build=$1 id=$2 version=$3 lint=${4:-lint}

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
package_version=$(dpkg-deb -f "$deb" Version)
[ "${package_version%-*}" = "$version" ] || fail "the package is not version $version"
mkdir "$out/tree"
dpkg-deb -x "$deb" "$out/tree"
changelog=$(zcat "$out/tree/usr/share/doc/qdm-data-utility/changelog.Debian.gz" | head -n 1)
[[ $changelog == "qdm-data-utility ($package_version) "* ]] ||
    fail "the changelog's last entry is not $package_version: $changelog"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libc6; do
    grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends does not name $library"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/qdm-data-utility ./usr/bin/qdm-cli ./usr/bin/qdm-radio-sim \
    "./usr/share/applications/$id.desktop" "./usr/share/metainfo/$id.metainfo.xml" \
    "./usr/share/icons/hicolor/48x48/apps/$id.png" ./usr/share/man/man1/qdm-cli.1.gz \
    ./usr/share/doc/qdm-data-utility/copyright ./usr/share/doc/qdm-data-utility/manual.html; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
# Every error and warning fails; informational tags are printed but do not.
if [ "$lint" = lint ]; then
    lintian --fail-on error,warning --info "$deb" || fail "lintian finds fault with the package"
fi
echo "$(basename "$deb") in order"
