#!/bin/sh
# Runs one Windows program under Wine and passes on its exit status. CMake puts `wine-run.sh --qtest` in
# front of every Windows test program. The prefix, the display and the network are those of the session
# that runs the tests (windows-session.sh); run alone, it takes the prefix named by WINEPREFIX.
#   wine-run.sh [--qtest] PROGRAM [ARGS...]
# --qtest: PROGRAM is a QtTest program. Its results are written to a file and shown after it: a Windows
# QtTest program without a console of its own writes them to the debugger's channel, not to its output.
# Its output, too, is shown once it has ended: processes Wine starts beside it (services, the desktop)
# would otherwise keep the caller's (CTest's) pipe open after the program is gone.
qtest=
if [ "${1:-}" = --qtest ]; then
    qtest=1
    shift
fi
wine=$(command -v wine64 || true)
[ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
[ -z "$wine" ] && wine=$(command -v wine || true)
if [ -z "$wine" ]; then
    echo "SKIPPED: Wine is not installed (scripts/setup installs wine64)"
    exit 77
fi
if [ -z "${WINEPREFIX:-}" ]; then
    echo "WINEPREFIX is not set: run the Windows tests through tests/wine/windows-session.sh" >&2
    exit 1
fi
# No Mono and Gecko: nothing here needs .NET or a browser engine, and looking for them costs seconds.
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

[ -n "$qtest" ] || exec "$wine" "$@"

output=$(mktemp "${TMPDIR:-/tmp}/norvel-wine-run.XXXXXX")
results="$output.results.txt"
program=$1
shift
set -- "$program" "$@" -o "Z:$results,txt"
status=0
"$wine" "$@" >"$output" 2>&1 </dev/null || status=$?
cat "$output"
[ -f "$results" ] && cat "$results"
rm -f "$output" "$results"
exit $status
