#!/usr/bin/env bash
# Runs a cross-compiled Windows test program under Wine, in a Wine prefix of its own that is
# made in a temporary folder and removed afterwards: the user's ~/.wine is never touched, and
# runs in parallel do not meet. Headless, and bounded in time however Wine behaves.
#
#   run_under_wine.sh <wine64> <wineserver> <program.exe> [arguments...]
#
# Exits 77 (CTest's "skipped") when Wine or the program is missing, saying so.
set -euo pipefail

wine=$1 wineserver=$2 program=$3
shift 3

skip() {
    echo "SKIPPED: $1 (scripts/install-deps installs wine, wine64 and g++-mingw-w64-x86-64)."
    exit 77
}
[[ -x $wine && -x $wineserver ]] || skip "Wine is not installed"
[[ -f $program ]] || skip "$(basename "$program") was not built: no Windows cross-compiler"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/qdm-wine.XXXXXX")
export WINEPREFIX=$scratch/prefix WINEARCH=win64 HOME=$scratch
# No debug chatter; no Mono or Gecko install dialog and no menu entries written for the
# prefix; no display, so Wine opens no window and waits for no one.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

cleanup() {
    timeout 30 "$wineserver" -k 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# Wine's first start makes the prefix (its registry, C: drive, services): the slow part.
started=$(date +%s%N)
if ! timeout -k 10 240 "$wine" wineboot --init >"$scratch/wineboot.log" 2>&1; then
    cat "$scratch/wineboot.log"
    echo "FAILED: Wine could not make its prefix within 240 s"
    exit 1
fi
made=$(date +%s%N)
echo "Wine prefix made in $(((made - started) / 1000000)) ms"

status=0
timeout -k 10 120 "$wine" "$program" "$@" || status=$?
echo "$(basename "$program") ran in $((($(date +%s%N) - made) / 1000000)) ms"
[[ $status -eq 124 || $status -eq 137 ]] && echo "FAILED: no end within 120 s"
exit "$status"
