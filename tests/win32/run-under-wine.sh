#!/bin/sh
# Runs the Win32 test programs given under Wine, one after another, in a private Wine prefix made for this
# run and removed after it (making a prefix takes most of the time, so they share one). Each program
# leaves the settings it changed as it found them. Exit 77 (counted as skipped) only when Wine is missing
# or cannot start at all.

wine=$(command -v wine64 || true)
[ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
[ -z "$wine" ] && wine=$(command -v wine || true)
if [ -z "$wine" ]; then
    echo "SKIPPED: Wine is not installed (scripts/setup installs wine64)"
    exit 77
fi
wineserver=$(command -v wineserver || true)
[ -z "$wineserver" ] && wineserver=$(dirname "$wine")/wineserver

prefix=$(mktemp -d "${TMPDIR:-/tmp}/norvel-wine.XXXXXX") || exit 1
cleanup() {
    WINEPREFIX=$prefix "$wineserver" -k >/dev/null 2>&1
    WINEPREFIX=$prefix "$wineserver" -w >/dev/null 2>&1
    rm -rf "$prefix"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
# No Mono and Gecko: nothing here needs .NET or a browser engine, and looking for them costs seconds.
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

# The first program creates the prefix; when even the shell cannot run, Wine cannot start here.
if ! boot=$("$wine" cmd.exe /c exit 0 2>&1); then
    echo "SKIPPED: Wine cannot start here ($wine):"
    printf '%s\n' "$boot" | tail -n 5
    exit 77
fi
status=0
for exe in "$@"; do
    echo "== $(basename "$exe")"
    "$wine" "$exe" || status=1
done
exit $status
