#!/bin/bash
# Runs COMMAND (one Windows test) in a Wine prefix of its own: a copy of the session's prefix as it was
# before any test ran (windows-session.sh keeps it in NORVEL_PRISTINE_PREFIX), with a Wine server of its
# own. For the tests whose installs, registry and files must meet no other test's. The copy is removed
# afterwards.
#   fresh-prefix.sh COMMAND [ARGS...]
#   fresh-prefix.sh --copy FROM TO      the copy itself, which windows-session.sh makes the pristine one with
set -euo pipefail

# Hard links for Wine's DLL stores, which nothing writes after the prefix's boot, and a copy of the rest:
# a prefix in a second instead of a boot of half a minute.
copy_prefix() {
    local from=$1 to=$2
    cp -al "$from" "$to"
    find "$to" -type f ! -path "$to/drive_c/windows/system32/*" ! -path "$to/drive_c/windows/syswow64/*" \
        ! -path "$to/drive_c/windows/winsxs/*" \
        -exec sh -c 'for f; do cp -p "$f" "$f.own" && mv -f "$f.own" "$f"; done' sh {} +
}

if [ "${1:-}" = --copy ]; then
    copy_prefix "$2" "$3"
    exit 0
fi

pristine="${NORVEL_PRISTINE_PREFIX:-}"
if [ -z "$pristine" ] || [ ! -d "$pristine" ] || [ -z "${NORVEL_WINESERVER:-}" ]; then
    echo "fresh-prefix: no pristine prefix: run the Windows tests through tests/wine/windows-session.sh" >&2
    exit 1
fi
prefix=$(mktemp -d "$pristine-test.XXXXXX")
rmdir "$prefix"
copy_prefix "$pristine" "$prefix"
export WINEPREFIX="$prefix"
cleanup() {
    "$NORVEL_WINESERVER" -k >/dev/null 2>&1 || true
    "$NORVEL_WINESERVER" -w >/dev/null 2>&1 || true
    rm -rf "$prefix"
}
trap cleanup EXIT
# As the session does for its own prefix: one server for the test, with Wine's services already running.
"$NORVEL_WINESERVER" -p
"$NORVEL_WINE" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1

status=0
"$@" || status=$?
exit $status
