#!/bin/bash
# Runs COMMAND (the Windows tests) in a session of their own: a network namespace with only the loopback
# interface (port 10808, the demo service's ports and the Wine server's sockets are private to the run),
# an Xvfb display, and a fresh Wine prefix in the build folder.
#   windows-session.sh BUILD_DIR COMMAND [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
shift

if [ -z "${NORVEL_WINDOWS_SESSION:-}" ]; then
    export NORVEL_WINDOWS_SESSION=1
    # As root a network namespace is one call; otherwise a user namespace brings the right to make one.
    if unshare -n true 2>/dev/null; then
        exec unshare -n "$0" "$build" "$@"
    elif unshare -rn true 2>/dev/null; then
        exec unshare -rn "$0" "$build" "$@"
    fi
    echo "windows-session: cannot make a network namespace (unshare -n, unshare -rn); the Windows tests" \
         "need private ports" >&2
    exit 1
fi

ip link set lo up

wine=$(command -v wine64 || true)
[ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
[ -z "$wine" ] && wine=$(command -v wine || true)
wineserver=$(command -v wineserver || true)
[ -z "$wineserver" ] && wineserver=$(dirname "$wine")/wineserver

export WINEPREFIX="$build/wine-prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The users' Windows is Chinese: a test may run its programs in that locale (LC_ALL=zh_CN.UTF-8: Wine's
# ANSI code page 936), made here once, since this machine need not have it.
export LOCPATH="$build/locale"
if [ ! -d "$LOCPATH/zh_CN.UTF-8" ]; then
    mkdir -p "$LOCPATH"
    rm -rf "$LOCPATH/zh_CN.UTF-8.partial"
    if localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8.partial"; then
        mv "$LOCPATH/zh_CN.UTF-8.partial" "$LOCPATH/zh_CN.UTF-8"
    else
        echo "windows-session: cannot make the zh_CN.UTF-8 locale (scripts/setup installs locales)" >&2
    fi
fi
unset WAYLAND_DISPLAY
runtime=$(mktemp -d "${TMPDIR:-/tmp}/norvel-windows-session.XXXXXX")
export XDG_RUNTIME_DIR="$runtime"

xvfb_pid=
cleanup() {
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$runtime" "${NORVEL_PRISTINE_PREFIX:-}"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A display of its own: Xvfb picks a free number and says which.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r -t 20 display <&3 || { echo "windows-session: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"

# A fresh prefix for every run: the tests change its Internet Settings and its Startup folder.
rm -rf "$WINEPREFIX" "$WINEPREFIX"-pristine*
if ! boot=$("$wine" wineboot --init 2>&1); then
    echo "windows-session: Wine cannot start here:" >&2
    printf '%s\n' "$boot" | tail -n 5 >&2
    exit 1
fi
# A program that crashes ends with its backtrace on its error output, instead of a crash dialog nobody
# answers on this display.
"$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrash /t REG_DWORD /d 0 /f >/dev/null
# Nothing a test does reaches this machine's desktop: Wine makes no menu entries or icons here for the
# shortcuts an installer creates, and the user's folders (Desktop, Documents, ...), which a fresh prefix
# links to this machine's home, become folders of the prefix.
"$wine" reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /t REG_SZ /d '' /f >/dev/null
find "$WINEPREFIX/drive_c/users" -type l -print0 | while IFS= read -r -d '' folder; do
    rm "$folder"
    mkdir "$folder"
done
# Wine's start-up processes end by themselves; on a loaded machine they were seen to hang for minutes, so
# they get a bound and are then ended (the prefix is written by then).
if ! timeout 120 "$wineserver" -w; then
    echo "windows-session: Wine's start-up processes did not end within 120 s; ending them" >&2
    "$wineserver" -k >/dev/null 2>&1 || true
    timeout 30 "$wineserver" -w || true
fi
# The tests that need a prefix of their own start from a copy of this one as it is now (fresh-prefix.sh).
export NORVEL_PRISTINE_PREFIX="$WINEPREFIX-pristine" NORVEL_WINE="$wine" NORVEL_WINESERVER="$wineserver"
rm -rf "$NORVEL_PRISTINE_PREFIX"
"$here/fresh-prefix.sh" --copy "$WINEPREFIX" "$NORVEL_PRISTINE_PREFIX"
# One server for the whole run, not one started and stopped by every test program, with Wine's own
# services already running (started by a test, they would hold on to its output).
"$wineserver" -p
"$wine" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1

status=0
"$@" || status=$?
exit $status
