#!/bin/bash
# Unpacks the portable zip (the deploy folder, zipped) into a folder whose path has spaces and Chinese
# characters and starts its norvel.exe as a user starts it (the Windows platform on the session's display,
# nothing on the search path but the folder itself), against the demo service on the port of the build
# settings; signs in on its login screen. Saves the splash, the login screen of a first start, the logon
# repair's offer and the home screen as windows-splash.png, windows-login.png, windows-repair-offer.png and
# windows-home.png in OUT_DIR.
#   portable-start.sh PORTABLE_ZIP OUT_DIR
# NORVEL_SCREEN_GRAB names the screen-grab tool of the Linux build.
#
# What Wine cannot show: SmartScreen and Authenticode on a downloaded folder, DPI scaling of a real
# monitor, and the composited desktop (without a compositor the dimmed window behind a dialog is black here;
# Windows itself composites).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zip=$(realpath "$1")
out=$(realpath -m "$2")
grab="${NORVEL_SCREEN_GRAB:-}"
if [ -z "$grab" ] || [ ! -x "$grab" ]; then
    echo "SKIPPED: NORVEL_SCREEN_GRAB does not name the screen-grab tool (scripts/test builds it in build/dev)"
    exit 77
fi
if [ ! -f "$zip" ]; then
    echo "portable-start: no $zip (build the norvel_package target first)" >&2
    exit 1
fi
if [ -z "${NORVEL_DEMO_URL:-}" ]; then
    NORVEL_DEMO_PORT=18199 exec "$here/with-demo-service.sh" "$0" "$@"
fi

unpacked="$(dirname "$(dirname "$zip")")/wine-portable/Norvel 加速器 测试"
rm -rf "$(dirname "$unpacked")"
mkdir -p "$unpacked" "$out"
(cd "$unpacked" && cmake -E tar xf "$zip")
# The zip holds one folder, named like itself.
place=$(find "$unpacked" -mindepth 1 -maxdepth 1 -type d)
if [ ! -f "$place/norvel.exe" ]; then
    echo "portable-start: $zip does not unpack to one folder with norvel.exe" >&2
    exit 1
fi
rm -f "$out"/windows-*.png

# Only what the folder holds: no DLL folder of the kit, no plugin folder from elsewhere, no test platform.
unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM
log=$(mktemp)
(cd "$place" && exec "$here/wine-run.sh" ./norvel.exe) >"$log" 2>&1 &
client=$!
stop() {
    timeout 30 "$here/wine-run.sh" taskkill /F /IM norvel.exe >/dev/null 2>&1 || true
    for _ in $(seq 100); do
        kill -0 "$client" 2>/dev/null || break
        sleep 0.1
    done
    kill "$client" 2>/dev/null || true
    rm -f "$log"
}
trap stop EXIT
fail() {
    echo "portable-start: $*" >&2
    echo "== client output" >&2
    cat "$log" >&2
    exit 1
}

"$grab" "$out/windows-splash.png" --wait 60 || fail "no window appeared"
kill -0 "$client" 2>/dev/null || fail "the client ended at start"
# The splash lasts five seconds; then, at a first start, the login screen.
sleep 7
"$grab" "$out/windows-login.png" --wait 30 || fail "nothing shown after the splash"
kill -0 "$client" 2>/dev/null || fail "the client ended after the splash"
grep -q "验证通过" "$log" || fail "the start-up probe did not reach the demo service"

# Signed in as a user does, with the mouse and the keyboard on the window (the demo service's account; the
# places are the login screen's, in the window's own coordinates). Without a window manager the window takes
# the keyboard only when told to.
window=$(xdotool search --onlyvisible --name 'Norvel加速器' | head -n 1)
[ -n "$window" ] || fail "no window named Norvel加速器"
xdotool windowfocus --sync "$window"
sleep 1
xdotool mousemove --window "$window" 240 297 click 1 sleep 0.5 click 1 sleep 0.3 type --delay 30 'demo@norvel.example'
xdotool mousemove --window "$window" 240 349 click 1 sleep 0.3 type --delay 30 'demo1234'
xdotool mousemove --window "$window" 240 448 click 1
for _ in $(seq 300); do
    grep -q "ssr-line/lines" "$log" && break
    sleep 0.1
done
grep -q "ssr-line/lines" "$log" || fail "the sign-in did not reach the home screen"
# At a first start the home screen offers the logon repair; "取消" leaves the home screen itself.
sleep 5
"$grab" "$out/windows-repair-offer.png" --wait 30 || fail "nothing shown after the sign-in"
xdotool mousemove --window "$window" 168 541 click 1
sleep 2
"$grab" "$out/windows-home.png" --wait 30 || fail "nothing shown after the offer"
kill -0 "$client" 2>/dev/null || fail "the client ended on the home screen"
echo "saved windows-splash.png, windows-login.png, windows-repair-offer.png and windows-home.png in $out"
